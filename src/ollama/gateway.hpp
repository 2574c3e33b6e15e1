#pragma once

#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.hpp"
#include "ollama/records.hpp"
#include "ollama/settings.hpp"

// The three model commands. Each call blocks its thread for one request to the
// Ollama server on this computer and shares nothing with other calls, so they
// are run on worker threads, several at once. Every failure is the sentence
// shown to the user.
namespace nivra::ollama {

class Gateway {
  public:
    // Once `stop` is requested, requests under way end within about a second
    // and later ones fail at once: the host is closing.
    explicit Gateway(GatewaySettings settings = {}, std::stop_token stop = {})
        : settings_(settings), stop_(std::move(stop)) {}

    // The installed models (GET /api/tags), within the list limit.
    [[nodiscard]] Result<std::vector<InstalledModel>> models(std::string_view endpoint) const;

    // Downloads a model (POST /api/pull) for as long as it takes, handing each
    // progress line to `on_progress` in arrival order, all before returning.
    // What `on_progress` throws is ignored.
    [[nodiscard]] Status pull(std::string_view endpoint, std::string_view model,
                              const std::function<void(const PullProgress&)>& on_progress) const;

    // One chat request without streaming (POST /api/chat), within the chat
    // limit; the assistant's answer text.
    [[nodiscard]] Result<std::string> chat(std::string_view endpoint, std::string_view model,
                                           const std::vector<ChatMessage>& messages,
                                           const ChatOptions& options) const;

  private:
    GatewaySettings settings_;
    std::stop_token stop_;
};

}  // namespace nivra::ollama
