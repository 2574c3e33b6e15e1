/*
 * Builds the user-facing texts the bridge replies with when it refuses a message, a call's
 * arguments, a request id or a save. Each function fills the command, argument or number into a
 * fixed sentence.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bridge/command.hpp"

// Every text the command bridge answers with on its own account.
namespace nivra::bridge::texts {

// missing_argument("chat", "messages") gives "Command chat is missing its argument messages."
inline std::string missing_argument(std::string_view command, std::string_view argument) {
    return "Command " + std::string(command) + " is missing its argument " + std::string(argument) +
           ".";
}

// Each phrase is written to follow "as" in wrong_type. The final return covers only a value
// outside the enumerators.
inline std::string_view type_description(ArgType type) {
    switch (type) {
        case ArgType::Text:
            return "a string";
        case ArgType::Count:
            return "a non-negative integer";
        case ArgType::ChatMessages:
            return "a list of chat messages, each with a string role and content";
        case ArgType::ChatOptions:
            // The limits described here match is_chat_options, which accepts counts below 1 << 32.
            return "chat options (temperature a number, max_tokens and context_tokens "
                   "non-negative integers below 2^32) or null";
        case ArgType::RequestId:
            return "a request id (1 to 64 letters, digits, hyphens or underscores)";
    }
    return "a value";
}

// For request_id of type RequestId on a command named stop, this gives "Command stop needs its
// argument request_id as a request id (1 to 64 letters, digits, hyphens or underscores)."
inline std::string wrong_type(std::string_view command, const Argument& argument) {
    return "Command " + std::string(command) + " needs its argument " + std::string(argument.name) +
           " as " + std::string(type_description(argument.type)) + ".";
}

inline std::string unknown_command(std::string_view command) {
    return "There is no command named " + std::string(command) + ".";
}

inline std::string arguments_not_object(std::string_view command) {
    return "Command " + std::string(command) + " needs its arguments as an object.";
}

// page_script fills this in with the names "json" and "members", so the script's own refusals read
// the same as the host's.
inline std::string unpaired_surrogate(std::string_view argument) {
    return "The argument " + std::string(argument) +
           " holds a broken character (an unpaired UTF-16 surrogate), so the command did not run.";
}

// Requests the page can stop by the id it gave them. The ids have passed the
// request id check, so they are safe to quote.
inline std::string request_id_in_use(std::string_view id) {
    return "The command bridge refused request " + std::string(id) +
           ": a request with that id is still running.";
}

inline std::string request_of_another_window(std::string_view id) {
    return "The command bridge refused to stop request " + std::string(id) +
           ": another window started it.";
}

inline constexpr std::string_view refused_message =
    "The command bridge refused a message that did not come from Nivra's page.";

inline constexpr std::string_view malformed_message =
    "The command bridge received a message without a command name.";

inline constexpr std::string_view unexpected_failure =
    "The command failed unexpectedly; nothing was changed.";

// Saves that carry only the changed members of the document, or a body too
// large for the bridge.
inline std::string save_refused(std::string_view reason) {
    // save_refused("x") gives "The save was refused: x. Nothing was written."; the generation and
    // size texts below are all built through it.
    return "The save was refused: " + std::string(reason) + ". Nothing was written.";
}

inline std::string stale_generation(std::uint64_t given) {
    // stale_generation(7) reads "...it builds on saved version 7, which the host no longer holds,
    // so the whole document must be sent. Nothing was written."
    return save_refused("it builds on saved version " + std::to_string(given) +
                        ", which the host no longer holds, so the whole document must be sent");
}

inline std::string future_generation(std::uint64_t given) {
    return save_refused("it builds on saved version " + std::to_string(given) +
                        ", which has not been saved yet");
}

inline std::string body_too_large(std::size_t limit) {
    // Shifting right by 20 turns bytes into whole mebibytes, rounding down: a limit of 16777216
    // prints "16 MB" and 20000000 prints "19 MB".
    return save_refused("its body is larger than " + std::to_string(limit >> 20U) + " MB");
}

inline constexpr std::string_view invalid_utf8_body =
    "The argument json is not valid UTF-8 text, so the command did not run.";

inline constexpr std::string_view unknown_body_command =
    "There is no command of that name for a message body.";

}  // namespace nivra::bridge::texts
