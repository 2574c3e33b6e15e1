#include "store/data_store.hpp"

#include <utility>

namespace nivra::store {

namespace {

constexpr std::string_view poisoned_text = "Store lock poisoned";

}  // namespace

DataStore::DataStore(EncryptedStore store) : store_(std::move(store)) {}

template <class Operation>
auto DataStore::with_locked(Operation&& operation)
    -> decltype(operation(std::declval<EncryptedStore&>())) {
    const std::lock_guard lock(mutex_);
    if (poisoned_) {
        return failure(std::string(poisoned_text));
    }
    try {
        return std::forward<Operation>(operation)(store_);
    } catch (...) {
        // Whatever the store was doing is unknown now; refuse to go on with it.
        poisoned_ = true;
        return failure(std::string(poisoned_text));
    }
}

Result<std::optional<std::string>> DataStore::load() {
    return with_locked([](EncryptedStore& store) { return store.load(); });
}

Status DataStore::save(std::string_view json) {
    return with_locked([json](EncryptedStore& store) { return store.save(json); });
}

Status DataStore::clear() {
    return with_locked([](EncryptedStore& store) { return store.clear(); });
}

Result<EncryptedStore::KeyState> DataStore::key_state() {
    return with_locked([](EncryptedStore& store) { return store.key_state(); });
}

Result<EncryptionKey> DataStore::stored_key() {
    return with_locked([](EncryptedStore& store) { return store.stored_key(); });
}

Result<bool> DataStore::recover_key(const EncryptionKey& key) {
    return with_locked([&key](EncryptedStore& store) { return store.recover_key(key); });
}

Result<std::filesystem::path> DataStore::move_aside(std::chrono::system_clock::time_point now) {
    return with_locked([now](EncryptedStore& store) { return store.move_aside(now); });
}

}  // namespace nivra::store
