#pragma once

#include <cstddef>
#include <string_view>

// The one UTF-8 decoder of the host: strict UTF-8 as RFC 3629 has it, with no
// overlong forms, no surrogates and nothing above U+10FFFF.
namespace nivra {

// Length of the well-formed sequence that starts at `at` (1 for ASCII), or 0
// when none starts there. `at` must be inside `text`.
[[nodiscard]] constexpr std::size_t utf8_sequence_length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80U) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80U;
    unsigned char high = 0xBFU;  // the allowed range of the second byte
    if (lead >= 0xC2U && lead <= 0xDFU) {
        length = 2;
    } else if (lead >= 0xE0U && lead <= 0xEFU) {
        length = 3;
        if (lead == 0xE0U) {
            low = 0xA0U;  // overlong
        } else if (lead == 0xEDU) {
            high = 0x9FU;  // surrogates
        }
    } else if (lead >= 0xF0U && lead <= 0xF4U) {
        length = 4;
        if (lead == 0xF0U) {
            low = 0x90U;  // overlong
        } else if (lead == 0xF4U) {
            high = 0x8FU;  // above U+10FFFF
        }
    } else {
        return 0;
    }
    if (text.size() - at < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if ((byte(i) & 0xC0U) != 0x80U) {
            return 0;
        }
    }
    return length;
}

}  // namespace nivra
