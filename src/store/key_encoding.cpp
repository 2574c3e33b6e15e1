/*
 * Turns stored key text into 32 bytes: white space is trimmed, the length is checked, then each
 * pair of hex digits becomes one byte.
 */
#include "store/key_encoding.hpp"

#include <optional>

#include "common/hex.hpp"
#include "store/utf8.hpp"

namespace nivra::store {

Result<EncryptionKey> decode_key(std::string_view stored) {
    const std::string_view text = trim_unicode_white_space(stored);
    EncryptionKey key{};
    // Trimming comes first, so text with a trailing newline still passes. The length check then
    // fixes the count at exactly 64 digits.
    if (text.size() != key.size() * 2) {
        return failure("The stored encryption key has an unexpected format.");
    }
    for (std::size_t i = 0; i < key.size(); ++i) {
        const auto high = hex_digit_value(text[2 * i]);
        const auto low = hex_digit_value(text[(2 * i) + 1]);
        if (!high || !low) {
            return failure("Invalid key encoding.");
        }
        // The first digit of each pair is the high nibble. For example, "a3" gives 10·16 + 3 =
        // 163.
        key[i] = static_cast<std::uint8_t>((*high << 4U) | *low);
    }
    return key;
}

}  // namespace nivra::store
