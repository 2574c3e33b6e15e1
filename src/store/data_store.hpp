#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "store/encrypted_store.hpp"

namespace nivra::store {

// The host's one handle on the data file: every storage command runs whole
// under one lock. If an operation fails unexpectedly (throws) while holding
// it, the lock is poisoned: that command and every later one answer
// "Store lock poisoned" and the file is not touched again in this run.
// Safe to call from any thread.
class DataStore {
  public:
    explicit DataStore(EncryptedStore store);

    [[nodiscard]] Result<std::optional<std::string>> load();
    [[nodiscard]] Status save(std::string_view json);
    [[nodiscard]] Status clear();

    // The lost key and the recovery code (see EncryptedStore).
    [[nodiscard]] Result<EncryptedStore::KeyState> key_state();
    [[nodiscard]] Result<EncryptionKey> stored_key();
    [[nodiscard]] Result<bool> recover_key(const EncryptionKey& key);
    [[nodiscard]] Result<std::filesystem::path> move_aside(
        std::chrono::system_clock::time_point now);

  private:
    template <class Operation>
    auto with_locked(Operation&& operation) -> decltype(operation(std::declval<EncryptedStore&>()));

    std::mutex mutex_;
    bool poisoned_ = false;
    EncryptedStore store_;
};

}  // namespace nivra::store
