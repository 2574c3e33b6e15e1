#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.hpp"
#include "ollama/records.hpp"
#include "ollama/settings.hpp"

// The model commands. Each call blocks its thread for one request to the
// Ollama server on this computer and shares nothing with other calls, so they
// are run on worker threads, several at once. Every failure is the sentence
// shown to the user.
//
// Each call also takes a `cancel` token of its own: once the page stops the
// request, its transfer ends at once and the call fails with
// "The request to Ollama was stopped."
namespace nivra::ollama {

class Gateway {
  public:
    // Once `stop` is requested, requests under way end at once and later ones
    // fail at once: the host is closing.
    explicit Gateway(GatewaySettings settings = {}, std::stop_token stop = {})
        : settings_(settings), stop_(std::move(stop)) {}

    // The installed models (GET /api/tags), within the list limit.
    [[nodiscard]] Result<std::vector<InstalledModel>> models(std::string_view endpoint,
                                                             std::stop_token cancel = {}) const;

    // Downloads a model (POST /api/pull) for as long as it takes, handing each
    // progress line to `on_progress` in arrival order, all before returning.
    // What `on_progress` throws is ignored.
    [[nodiscard]] Status pull(std::string_view endpoint, std::string_view model,
                              const std::function<void(const PullProgress&)>& on_progress,
                              std::stop_token cancel = {}) const;

    // One chat request without streaming (POST /api/chat), within the chat
    // limit; the assistant's answer text.
    [[nodiscard]] Result<std::string> chat(std::string_view endpoint, std::string_view model,
                                           const std::vector<ChatMessage>& messages,
                                           const ChatOptions& options,
                                           std::stop_token cancel = {}) const;

    // What the server says about itself, for the model health panel: its
    // answer as it came (any JSON value; the page reads it), within the list
    // limit and the smaller size limit of these answers. A status outside
    // 200–299 is a failure. GET /api/version, POST /api/show, GET /api/ps.
    [[nodiscard]] Result<nlohmann::json> version(std::string_view endpoint,
                                                 std::stop_token cancel = {}) const;
    [[nodiscard]] Result<nlohmann::json> show(std::string_view endpoint, std::string_view model,
                                              std::stop_token cancel = {}) const;
    [[nodiscard]] Result<nlohmann::json> running(std::string_view endpoint,
                                                 std::stop_token cancel = {}) const;

  private:
    [[nodiscard]] Result<nlohmann::json> about(std::string_view endpoint, std::string_view path,
                                               std::optional<std::string> json_body,
                                               std::stop_token cancel) const;

    GatewaySettings settings_;
    std::stop_token stop_;
};

}  // namespace nivra::ollama
