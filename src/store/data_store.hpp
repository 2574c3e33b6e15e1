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

  private:
    template <class Operation>
    auto with_locked(Operation&& operation) -> decltype(operation(std::declval<EncryptedStore&>()));

    std::mutex mutex_;
    bool poisoned_ = false;
    EncryptedStore store_;
};

}  // namespace nivra::store
