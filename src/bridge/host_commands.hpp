#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/command.hpp"
#include "common/result.hpp"

namespace nivra {

// The storage commands' bodies. They run on the store thread, one at a time
// in the order the page called them, never on the window's thread.
struct StorageHandlers {
    std::function<Result<std::optional<std::string>>()> load;
    std::function<Status(std::string_view json)> save;
    std::function<Status()> clear;
};

// Receives one download progress record (serialised PullProgress).
using PullProgressSink = std::function<void(nlohmann::json progress)>;

// The Ollama commands' bodies. They run as tasks on the worker pool, several
// at once, and never touch the store. `messages` and `options` have passed
// the bridge's checks; `options` is null when the page gave none.
struct OllamaHandlers {
    std::function<Result<nlohmann::json>(const std::string& endpoint)> models;
    std::function<Status(const std::string& endpoint, const std::string& model,
                         const PullProgressSink& on_progress)>
        pull;
    std::function<Result<std::string>(const std::string& endpoint, const std::string& model,
                                      const nlohmann::json& messages,
                                      const nlohmann::json& options)>
        chat;
};

inline constexpr std::string_view pull_progress_event = "ollama-pull-progress";

// The six commands of the page, by their exact names.
std::vector<bridge::Command> host_commands(StorageHandlers storage, OllamaHandlers ollama);

// Hooks for the automated tests of the real window; offered only in a
// session started for automation. `__test_emit {count}` emits `count`
// progress events from a worker and then answers the count.
std::vector<bridge::Command> test_commands();

}  // namespace nivra
