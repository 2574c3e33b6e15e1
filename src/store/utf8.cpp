/*
 * Checks UTF-8 validity with a fast path for ASCII, and trims Unicode white space from both ends
 * of a view without copying.
 */
#include "store/utf8.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/trim.hpp"
#include "common/utf8.hpp"

namespace nivra::store {

namespace {

// Every White_Space character in its UTF-8 form.
constexpr std::array<std::string_view, 25> white_space = {
    "\t",     "\n",     "\v",     "\f",     "\r",     " ",      "\u0085", "\u00A0", "\u1680",
    "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006", "\u2007", "\u2008",
    "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000",
};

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
        // A length of 0 from utf8_sequence_length marks a malformed sequence; any other length
        // skips the whole sequence.
        const std::size_t length = utf8_sequence_length(text, at);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

std::string_view trim_unicode_white_space(std::string_view text) {
    // The result is a view into `text`, valid only as long as `text` is.
    return trim_any_of(text, white_space);
}

}  // namespace nivra::store
