/*
 * Serialises every storage command on one mutex around an EncryptedStore and its SnapshotFolder.
 * Each public method passes a lambda to with_locked, which refuses to run once the store is
 * poisoned and poisons it on any exception. Snapshot operations run under the same lock, so a
 * snapshot never sees a half-written save. restore_snapshot proves the image opens, keeps a
 * snapshot of the current file, then writes the image over the data file.
 */
#include "store/data_store.hpp"

#include <utility>

#include "store/atomic_write.hpp"
#include "store/bytes.hpp"

namespace nivra::store {

namespace {

constexpr std::string_view poisoned_text = "Store lock poisoned";

}  // namespace

// The snapshots sit beside the data file (the members are built in order).
DataStore::DataStore(EncryptedStore store)
    : store_(std::move(store)), snapshots_(store_.data_file()) {}

DataStore::DataStore(EncryptedStore store, SnapshotFolder snapshots)
    : store_(std::move(store)), snapshots_(std::move(snapshots)) {}

// The return type is whatever the operation returns, a Result or a Status, and it must be
// constructible from failure(...) for the refusal paths.
template <class Operation>
auto DataStore::with_locked(Operation&& operation)
    -> decltype(operation(std::declval<EncryptedStore&>())) {
    const std::lock_guard lock(mutex_);
    // Nothing resets the flag, so once poisoned the object refuses every command for the rest of
    // its lifetime.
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
    return with_locked([this](EncryptedStore& store) -> Status {
        // Snapshots are removed first, so a failure there leaves the data file and the key in
        // place.
        if (auto removed = snapshots_.remove_all(); !removed) {
            return removed;
        }
        return store.clear();
    });
}

Result<std::optional<SnapshotEntry>> DataStore::take_snapshot(SnapshotReason reason) {
    return with_locked([this, reason](EncryptedStore&) -> Result<std::optional<SnapshotEntry>> {
        // Pruning runs whatever the take returned, and its own failure is ignored.
        auto taken = snapshots_.take(reason);
        prune_quietly();
        return taken;
    });
}

Result<SnapshotListing> DataStore::list_snapshots() {
    return with_locked([this](EncryptedStore&) { return snapshots_.list(); });
}

Result<std::string> DataStore::read_snapshot(std::string_view name) {
    return with_locked([this, name](EncryptedStore& store) -> Result<std::string> {
        auto image = snapshots_.read(name);
        if (!image) {
            return failure(std::move(image.error()));
        }
        // The image is decrypted through the store, so only the key the store currently holds
        // opens it.
        return store.open_image(std::move(*image));
    });
}

Result<std::string> DataStore::restore_snapshot(std::string_view name) {
    return with_locked([this, name](EncryptedStore& store) -> Result<std::string> {
        auto image = snapshots_.read(name);
        if (!image) {
            return failure(std::move(image.error()));
        }
        // Opening the image first proves that the current key can read it; if it cannot, neither
        // the snapshots nor the data file change.
        auto text = store.open_image(*image);
        if (!text) {
            return failure(std::move(text.error()));
        }
        // The current file is kept as a snapshot before it is overwritten, so a restore can itself
        // be undone.
        if (auto kept = snapshots_.take(SnapshotReason::RestoreSnapshot); !kept) {
            return failure(std::move(kept.error()));
        }
        // The encrypted image is written as it is, without re-encryption, so the data file becomes
        // a byte copy of the snapshot.
        if (auto written = write_atomically(store.data_file(), bytes_of(*image)); !written) {
            return failure(std::move(written.error()));
        }
        prune_quietly();
        return text;
    });
}

void DataStore::prune_quietly() {
    if (auto pruned = snapshots_.prune(); !pruned) {
        // The new snapshot is kept all the same; an old one left over goes
        // with the next.
        return;
    }
}

Status DataStore::delete_snapshot(std::string_view name) {
    return with_locked([this, name](EncryptedStore&) { return snapshots_.remove(name); });
}

Result<EncryptedStore::KeyState> DataStore::key_state() {
    return with_locked([](EncryptedStore& store) { return store.key_state(); });
}

Result<EncryptionKey> DataStore::stored_key() {
    return with_locked([](EncryptedStore& store) { return store.stored_key(); });
}

// The key is captured by reference, which holds because the operation runs within this call.
Result<bool> DataStore::recover_key(const EncryptionKey& key) {
    return with_locked([&key](EncryptedStore& store) { return store.recover_key(key); });
}

Result<std::filesystem::path> DataStore::move_aside(std::chrono::system_clock::time_point now) {
    return with_locked([now](EncryptedStore& store) { return store.move_aside(now); });
}

}  // namespace nivra::store
