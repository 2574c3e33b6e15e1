#include "store/utf8.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/trim.hpp"

namespace nivra::store {

namespace {

// Every White_Space character in its UTF-8 form.
constexpr std::array<std::string_view, 25> white_space = {
    "\t",     "\n",     "\v",     "\f",     "\r",     " ",      "\u0085", "\u00A0", "\u1680",
    "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006", "\u2007", "\u2008",
    "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000",
};

bool is_continuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

// Length of the well-formed sequence starting at `at`, or 0.
std::size_t sequence_length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const std::size_t left = text.size() - at;
    const unsigned char lead = byte(0);
    if (lead < 0x80U) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80U;
    unsigned char high = 0xBFU;  // allowed range of the second byte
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
    if (left < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (!is_continuation(byte(i))) {
            return 0;
        }
    }
    return length;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
    constexpr std::uint64_t high_bits = 0x8080808080808080ULL;
    std::size_t at = 0;
    while (at < text.size()) {
        // JSON text is mostly ASCII: skip it eight bytes at a time.
        std::uint64_t word = 0;
        if (text.size() - at >= sizeof word &&
            (std::memcpy(&word, text.data() + at, sizeof word), (word & high_bits) == 0)) {
            at += sizeof word;
            continue;
        }
        if (static_cast<unsigned char>(text[at]) < 0x80U) {
            ++at;
            continue;
        }
        const std::size_t length = sequence_length(text, at);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

std::string_view trim_unicode_white_space(std::string_view text) {
    return trim_any_of(text, white_space);
}

}  // namespace nivra::store
