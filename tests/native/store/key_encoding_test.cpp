/*
 * Checks that hex encoding writes two lowercase digits per byte, with empty input giving empty
 * text, and that a 32-byte key's text decodes back to the same key.
 */
#include "store/key_encoding.hpp"

#include <gtest/gtest.h>

namespace nivra::store {
namespace {

TEST(KeyEncoding, WritesLowercaseHexWithLeadingZeros) {
    const std::uint8_t bytes[] = {0x00, 0x0F, 0xA5, 0xFF};
    EXPECT_EQ(encode_hex(bytes), "000fa5ff");
    EXPECT_EQ(encode_hex({}), "");
}

TEST(KeyEncoding, ReadsBackWhatItWrites) {
    EncryptionKey key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        key[i] = static_cast<std::uint8_t>(i * 8);
    }
    const std::string text = encode_hex(key);
    EXPECT_EQ(text.size(), 64U);
    EXPECT_EQ(decode_key(text).value(), key);
}

}  // namespace
}  // namespace nivra::store
