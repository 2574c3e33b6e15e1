/*
 * Turns the JSON the page sends into chat records. It rejects the first member that does not fit,
 * with a message naming its path, such as messages[2].role or options.max_tokens. The anonymous
 * helpers do the member checks: string_member for required strings, given so that absent and null
 * count alike, and token_count for counts that must fit in 32 bits. The two from_json
 * specialisations build on these helpers and stop at the first error.
 */
#include "ollama/records.hpp"

#include <limits>

namespace nivra::ollama {
namespace {

using nlohmann::json;

// Only a present string passes; a missing member, a number and null all give the same error. For
// example, where "messages[0]" and name "role" give "messages[0].role must be a string."
Result<std::string> string_member(const json& object, const char* name, const std::string& where) {
    const auto found = object.find(name);
    if (found == object.end() || !found->is_string()) {
        return failure(where + "." + name + " must be a string.");
    }
    return found->get<std::string>();
}

// Member of the options that is neither absent nor null.
const json* given(const json& object, const char* name) {
    const auto found = object.find(name);
    return (found == object.end() || found->is_null()) ? nullptr : &*found;
}

Result<std::optional<std::uint32_t>> token_count(const json& options, const char* name) {
    const json* value = given(options, name);
    if (value == nullptr) {
        return std::nullopt;
    }
    constexpr auto most = std::numeric_limits<std::uint32_t>::max();
    // The JSON library stores a parsed non-negative integer as unsigned and a negative one as
    // signed, so both kinds are checked. 4294967296, -1 and 2.0 all reach the error below.
    if (value->is_number_unsigned() && value->get<std::uint64_t>() <= most) {
        return static_cast<std::uint32_t>(value->get<std::uint64_t>());
    }
    if (value->is_number_integer() && value->get<std::int64_t>() >= 0 &&
        value->get<std::int64_t>() <= std::int64_t{most}) {
        return static_cast<std::uint32_t>(value->get<std::int64_t>());
    }
    return failure(std::string("options.") + name +
                   " must be a whole number from 0 to 4294967295.");
}

Result<ChatMessage> message_at(const json& value, const std::string& where) {
    if (!value.is_object()) {
        return failure(where + " must be an object.");
    }
    auto role = string_member(value, "role", where);
    if (!role) {
        return failure(role.error());
    }
    auto content = string_member(value, "content", where);
    if (!content) {
        return failure(content.error());
    }
    return ChatMessage{.role = std::move(*role), .content = std::move(*content)};
}

}  // namespace

template <>
Result<std::vector<ChatMessage>> from_json(const json& value) {
    if (!value.is_array()) {
        return failure("messages must be an array.");
    }
    std::vector<ChatMessage> messages;
    messages.reserve(value.size());
    // Each element's path carries its index, so the error names the first bad element; no partial
    // list is returned.
    for (std::size_t i = 0; i < value.size(); ++i) {
        auto message = message_at(value[i], "messages[" + std::to_string(i) + "]");
        if (!message) {
            return failure(message.error());
        }
        messages.push_back(std::move(*message));
    }
    return messages;
}

template <>
Result<ChatOptions> from_json(const json& value) {
    ChatOptions options;
    if (value.is_null()) {
        return options;
    }
    if (!value.is_object()) {
        return failure("options must be an object or null.");
    }
    if (const json* temperature = given(value, "temperature")) {
        if (!temperature->is_number()) {
            return failure("options.temperature must be a number.");
        }
        // Any JSON number is accepted, integers included, and no range is applied to it.
        options.temperature = temperature->get<double>();
    }
    auto max_tokens = token_count(value, "max_tokens");
    if (!max_tokens) {
        return failure(max_tokens.error());
    }
    options.max_tokens = *max_tokens;
    auto context_tokens = token_count(value, "context_tokens");
    if (!context_tokens) {
        return failure(context_tokens.error());
    }
    options.context_tokens = *context_tokens;
    if (const json* schema = given(value, "json_schema")) {
        // The schema is copied as given; any non-null JSON value is accepted here, not only an
        // object.
        options.json_schema = *schema;
    }
    return options;
}

}  // namespace nivra::ollama
