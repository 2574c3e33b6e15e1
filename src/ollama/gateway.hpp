#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "ollama/records.hpp"

// The three model commands. Each call blocks its thread for one request to the
// Ollama server on this computer and shares nothing with other calls, so they
// are run on worker threads, several at once. Every failure is the sentence
// shown to the user.
namespace nivra::ollama {

// The installed models (GET /api/tags), within 10 seconds.
[[nodiscard]] Result<std::vector<InstalledModel>> models(std::string_view endpoint);

// Downloads a model (POST /api/pull) for as long as it takes, handing each
// progress line to `on_progress` in arrival order, all before returning.
// What `on_progress` throws is ignored.
[[nodiscard]] Status pull(std::string_view endpoint, std::string_view model,
                          const std::function<void(const PullProgress&)>& on_progress);

// One chat request without streaming (POST /api/chat), within 600 seconds;
// the assistant's answer text.
[[nodiscard]] Result<std::string> chat(std::string_view endpoint, std::string_view model,
                                       const std::vector<ChatMessage>& messages,
                                       const ChatOptions& options);

}  // namespace nivra::ollama
