#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/result.hpp"

namespace nivra::bridge {

enum class ArgType {
    Text,          // JSON string
    Count,         // non-negative integer
    ChatMessages,  // array of {role: string, content: string}
    ChatOptions,   // object with optional typed fields
    RequestId,     // string of 1 to 64 letters, digits, '-' or '_'
};

enum class Presence {
    Required,
    Optional,  // may be absent or null
};

struct Argument {
    std::string_view name;
    ArgType type;
    Presence presence = Presence::Required;
};

enum class RunsOn {
    MainThread,   // answered at once, one at a time
    StoreThread,  // on the store's serial thread, one at a time in arrival order
    Worker,       // a task on the worker pool, answered when it finishes
};

// Emits a host event; callable from any thread.
using Emit = std::function<void(std::string_view event, nlohmann::json payload)>;

// A command body gets only arguments that passed the checks of its table row.
using Body = std::function<Result<nlohmann::json>(const nlohmann::json& args, const Emit& emit)>;

// The body of a request the page can stop: `stop` is requested when the page
// stops it. A body that fails after that is answered with the stopped answer.
using StoppableBody = std::function<Result<nlohmann::json>(const nlohmann::json& args,
                                                           const Emit& emit, std::stop_token stop)>;

// The argument by which the page names a request it may stop later.
inline constexpr std::string_view request_id_argument = "request_id";

// What a stopped request answers: a result, not a failure, so the page tells
// a stop it asked for apart from a request that failed.
[[nodiscard]] inline nlohmann::json stopped_answer() { return {{"stopped", true}}; }

// The body of the command that stops a request by its `request_id`: the
// bridge answers it itself, true when a running request of the calling window
// was told to stop, false when none with that id is running.
struct StopsRequest {};

struct Command {
    std::string name;
    std::vector<Argument> arguments;
    RunsOn runs_on;
    // A StoppableBody runs on a worker; when the page gives a `request_id` the
    // request is entered under it until its body returns.
    std::variant<Body, StoppableBody, StopsRequest> body;
};

// The bridge's own check of a call's arguments: every required argument is
// present and each given one has its JSON type. Unknown extra arguments are
// ignored. The failure names the command and the argument.
[[nodiscard]] Status check_arguments(const Command& command, const nlohmann::json& args);

}  // namespace nivra::bridge
