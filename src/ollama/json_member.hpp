#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// Members of Ollama's answers, which may be missing or of another type: such
// a member reads as absent. A value that is not an object has no members.
namespace nivra::ollama {

[[nodiscard]] inline std::optional<std::string> string_member(const nlohmann::json& object,
                                                              const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || !found->is_string()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

// A whole number from 0 up.
[[nodiscard]] inline std::optional<std::uint64_t> count_member(const nlohmann::json& object,
                                                               const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || !found->is_number_unsigned()) {
        return std::nullopt;
    }
    return found->get<std::uint64_t>();
}

}  // namespace nivra::ollama
