#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stop_token>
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
// the bridge's checks; `options` is null when the page gave none. `stop` is
// requested when the page stops the request (`ollama_cancel`).
struct OllamaHandlers {
    std::function<Result<nlohmann::json>(const std::string& endpoint, std::stop_token stop)> models;
    std::function<Status(const std::string& endpoint, const std::string& model,
                         const PullProgressSink& on_progress, std::stop_token stop)>
        pull;
    std::function<Result<std::string>(const std::string& endpoint, const std::string& model,
                                      const nlohmann::json& messages, const nlohmann::json& options,
                                      std::stop_token stop)>
        chat;
    // What the server says about itself (/api/version, /api/show, /api/ps),
    // passed on as it answered.
    std::function<Result<nlohmann::json>(const std::string& endpoint, std::stop_token stop)>
        version;
    std::function<Result<nlohmann::json>(const std::string& endpoint, const std::string& model,
                                         std::stop_token stop)>
        show;
    std::function<Result<nlohmann::json>(const std::string& endpoint, std::stop_token stop)>
        running;
};

inline constexpr std::string_view pull_progress_event = "ollama-pull-progress";

// The commands of the page, by their exact names. Every model command takes
// an optional `request_id` (the page always gives one), by which
// `ollama_cancel` stops it; a pull's progress events carry it too.
std::vector<bridge::Command> host_commands(StorageHandlers storage, OllamaHandlers ollama);

// Hooks for the automated tests of the real window; offered only in a
// session started for automation. `__test_emit {count}` emits `count`
// progress events from a worker and then answers the count.
std::vector<bridge::Command> test_commands();

}  // namespace nivra
