/*
 * Checks a call's arguments against its command's table row before the bridge runs the body. Each
 * declared argument is looked up by name; an absent or null one is allowed only when it is
 * optional, and a given one must match its ArgType through small predicates. Extra keys are never
 * examined. Failures carry the texts from bridge_texts, which name the command and the argument.
 */
#include "bridge/command.hpp"

#include <algorithm>
#include <cstdint>

#include "bridge/bridge_texts.hpp"

namespace nivra::bridge {

namespace {

using nlohmann::json;

// The upper bound is exclusive. Values stored as unsigned are compared directly, and signed ones
// only when non-negative, so -1 fails and floats such as 3.0 fail in both branches.
bool is_count(const json& value, std::uint64_t below) {
    return (value.is_number_unsigned() && value.get<std::uint64_t>() < below) ||
           (value.is_number_integer() && value.get<std::int64_t>() >= 0 &&
            static_cast<std::uint64_t>(value.get<std::int64_t>()) < below);
}

bool is_chat_message(const json& value) {
    if (!value.is_object()) {
        return false;
    }
    const auto role = value.find("role");
    const auto content = value.find("content");
    return role != value.end() && role->is_string() && content != value.end() &&
           content->is_string();
}

// Absent and null fields both count as not given.
bool is_chat_options(const json& value) {
    if (!value.is_object()) {
        return false;
    }
    // With 1 << 32 as the exclusive bound, 4294967295 passes and 4294967296 fails.
    constexpr std::uint64_t limit = std::uint64_t{1} << 32;
    // Keys other than these three are accepted with any value; temperature may be any number,
    // negative included.
    for (const auto& [key, field] : value.items()) {
        if (field.is_null()) {
            continue;
        }
        if (key == "temperature" && !field.is_number()) {
            return false;
        }
        if ((key == "max_tokens" || key == "context_tokens") && !is_count(field, limit)) {
            return false;
        }
    }
    return true;
}

// Ids are quoted in the bridge's own messages, so only plain ones are taken.
bool is_request_id(const json& value) {
    constexpr std::size_t longest = 64;
    if (!value.is_string()) {
        return false;
    }
    const auto& text = value.get_ref<const std::string&>();
    // The check runs byte by byte, so "req-1" passes, while "", "a b", any non-ASCII text and a
    // 65-character id fail.
    return !text.empty() && text.size() <= longest && std::ranges::all_of(text, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_';
    });
}

bool has_type(const json& value, ArgType type) {
    switch (type) {
        case ArgType::Text:
            return value.is_string();
        case ArgType::Count:
            // UINT64_MAX is exclusive here, so 18446744073709551615 itself is refused.
            return is_count(value, UINT64_MAX);
        case ArgType::ChatMessages:
            // An empty array passes, because all_of is true on no elements.
            return value.is_array() && std::ranges::all_of(value, is_chat_message);
        case ArgType::ChatOptions:
            return is_chat_options(value);
        case ArgType::RequestId:
            return is_request_id(value);
    }
    return false;
}

}  // namespace

Status check_arguments(const Command& command, const json& args) {
    if (!args.is_object()) {
        return failure(texts::arguments_not_object(command.name));
    }
    for (const auto& argument : command.arguments) {
        const auto value = args.find(argument.name);
        const bool given = value != args.end() && !value->is_null();
        if (!given) {
            if (argument.presence == Presence::Optional) {
                continue;
            }
            // For a required argument, absent gives the missing text; present but null gives the
            // wrong-type text.
            if (value == args.end()) {
                return failure(texts::missing_argument(command.name, argument.name));
            }
            return failure(texts::wrong_type(command.name, argument));
        }
        if (!has_type(*value, argument.type)) {
            return failure(texts::wrong_type(command.name, argument));
        }
    }
    return {};
}

}  // namespace nivra::bridge
