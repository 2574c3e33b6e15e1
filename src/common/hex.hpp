#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace nivra {

// Two lowercase hex digits per byte, first byte first, nothing else.
[[nodiscard]] inline std::string encode_hex(std::span<const std::uint8_t> bytes) {
    constexpr std::string_view digits = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        text.push_back(digits[byte >> 4U]);
        text.push_back(digits[byte & 0x0FU]);
    }
    return text;
}

}  // namespace nivra
