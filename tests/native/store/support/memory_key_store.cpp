/*
 * Implements MemoryKeyStore over the shared MemoryKeyring: each call first counts itself, then
 * answers the ring's configured error for that call if one is set, and otherwise reads, writes or
 * clears the stored password text.
 */
#include "support/memory_key_store.hpp"

#include "store/key_encoding.hpp"

namespace nivra::store {

MemoryKeyStore::MemoryKeyStore(std::shared_ptr<MemoryKeyring> keyring)
    : keyring_(std::move(keyring)) {}

Result<std::optional<EncryptionKey>> MemoryKeyStore::get() {
    ++keyring_->get_calls;
    // A configured error wins over any stored password, and the call has already been counted.
    if (const auto& error = keyring_->get_error; error) {
        return failure(*error);
    }
    const auto& password = keyring_->password;
    if (!password) {
        return std::nullopt;
    }
    auto key = decode_key(*password);
    if (!key) {
        return failure(std::move(key.error()));
    }
    return std::optional<EncryptionKey>(*key);
}

Status MemoryKeyStore::set(const EncryptionKey& key) {
    ++keyring_->set_calls;
    if (const auto& error = keyring_->set_error; error) {
        return failure(*error);
    }
    // Stored as hex text, which is what get later decodes.
    keyring_->password = encode_hex(key);
    return {};
}

Status MemoryKeyStore::remove() {
    ++keyring_->remove_calls;
    if (const auto& error = keyring_->remove_error; error) {
        return failure(*error);
    }
    keyring_->password.reset();
    return {};
}

}  // namespace nivra::store
