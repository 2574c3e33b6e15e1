#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace nivra::bridge {

enum class ArgType {
    Text,          // JSON string
    Count,         // non-negative integer
    ChatMessages,  // array of {role: string, content: string}
    ChatOptions,   // object with optional typed fields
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

struct Command {
    std::string name;
    std::vector<Argument> arguments;
    RunsOn runs_on;
    Body body;
};

// The bridge's own check of a call's arguments: every required argument is
// present and each given one has its JSON type. Unknown extra arguments are
// ignored. The failure names the command and the argument.
[[nodiscard]] Status check_arguments(const Command& command, const nlohmann::json& args);

}  // namespace nivra::bridge
