#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "common/result.hpp"
#include "store/key_store.hpp"

namespace nivra::store {

// AES-256-GCM with a 96-bit nonce and a 128-bit tag that follows the ciphertext.
inline constexpr std::size_t nonce_size = 12;
inline constexpr std::size_t tag_size = 16;
using Nonce = std::array<std::uint8_t, nonce_size>;

// Receives output as it is produced; an error stops the work and is returned as is.
using ByteSink = std::function<Status(std::span<const std::uint8_t>)>;

// Encrypts `plaintext` a slice at a time, so a large document never needs a
// second whole-size buffer: each ciphertext slice and at last the tag go to
// `sink`. A cipher failure answers "Encryption failed."
[[nodiscard]] Status seal(const EncryptionKey& key, const Nonce& nonce,
                          std::span<const std::uint8_t> associated_data,
                          std::span<const std::uint8_t> plaintext, const ByteSink& sink);

// Decrypts ciphertext-then-tag where it lies: on success `sealed` holds the
// plaintext. False when authentication fails (wrong key, damaged bytes, or
// too short to hold a tag); `sealed` is then wiped.
[[nodiscard]] bool open_in_place(const EncryptionKey& key, const Nonce& nonce,
                                 std::span<const std::uint8_t> associated_data,
                                 std::string& sealed);

}  // namespace nivra::store
