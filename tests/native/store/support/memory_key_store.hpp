#pragma once

#include <memory>
#include <optional>
#include <string>

#include "store/key_store.hpp"

namespace nivra::store {

// What a `MemoryKeyStore` holds, shared so that a test can look at and change
// it after handing the store away: the stored password text (decoded on every
// `get` like a keyring password), failures to answer instead, and call counts.
struct MemoryKeyring {
    std::optional<std::string> password;
    std::optional<std::string> get_error;
    std::optional<std::string> set_error;
    std::optional<std::string> remove_error;
    int get_calls = 0;
    int set_calls = 0;
    int remove_calls = 0;
};

// A key store kept in memory, for tests and benchmarks.
class MemoryKeyStore final : public KeyStore {
  public:
    explicit MemoryKeyStore(std::shared_ptr<MemoryKeyring> keyring);

    Result<std::optional<EncryptionKey>> get() override;
    Status set(const EncryptionKey& key) override;
    Status remove() override;

  private:
    std::shared_ptr<MemoryKeyring> keyring_;
};

}  // namespace nivra::store
