#pragma once

#include <cstddef>
#include <string_view>

namespace nivra::bridge {

// Constant-time comparison, so the launch token cannot be guessed byte by byte.
[[nodiscard]] inline bool same_token(std::string_view given, std::string_view expected) {
    if (given.size() != expected.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (std::size_t i = 0; i < given.size(); ++i) {
        difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
    }
    return difference == 0;
}

}  // namespace nivra::bridge
