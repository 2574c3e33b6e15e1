#include "store/key_encoding.hpp"

#include <optional>

#include "store/utf8.hpp"

namespace nivra::store {

namespace {

std::optional<std::uint8_t> hex_value(char digit) {
    if (digit >= '0' && digit <= '9') {
        return static_cast<std::uint8_t>(digit - '0');
    }
    if (digit >= 'a' && digit <= 'f') {
        return static_cast<std::uint8_t>(digit - 'a' + 10);
    }
    if (digit >= 'A' && digit <= 'F') {
        return static_cast<std::uint8_t>(digit - 'A' + 10);
    }
    return std::nullopt;
}

}  // namespace

Result<EncryptionKey> decode_key(std::string_view stored) {
    const std::string_view text = trim_unicode_white_space(stored);
    EncryptionKey key{};
    if (text.size() != key.size() * 2) {
        return failure("The stored encryption key has an unexpected format.");
    }
    for (std::size_t i = 0; i < key.size(); ++i) {
        const auto high = hex_value(text[2 * i]);
        const auto low = hex_value(text[(2 * i) + 1]);
        if (!high || !low) {
            return failure("Invalid key encoding.");
        }
        key[i] = static_cast<std::uint8_t>((*high << 4U) | *low);
    }
    return key;
}

}  // namespace nivra::store
