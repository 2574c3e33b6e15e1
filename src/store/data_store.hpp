#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "store/encrypted_store.hpp"
#include "store/snapshot_folder.hpp"

namespace nivra::store {

// The host's one handle on the data file: every storage command runs whole
// under one lock. If an operation fails unexpectedly (throws) while holding
// it, the lock is poisoned: that command and every later one answer
// "Store lock poisoned" and the file is not touched again in this run.
// Safe to call from any thread.
class DataStore {
  public:
    explicit DataStore(EncryptedStore store);
    DataStore(EncryptedStore store, SnapshotFolder snapshots);

    [[nodiscard]] Result<std::optional<std::string>> load();
    [[nodiscard]] Status save(std::string_view json);
    // Deletes the snapshots, then the data file, then the key.
    [[nodiscard]] Status clear();

    // Snapshots of the data file, under the same lock, so each one is taken
    // between two whole saves.
    // A copy of the data file as it is, then the oldest beyond the limits go;
    // nothing when there is no data file.
    [[nodiscard]] Result<std::optional<SnapshotEntry>> take_snapshot(SnapshotReason reason);
    [[nodiscard]] Result<SnapshotListing> list_snapshots();
    // The snapshot's document, decrypted with the current key in memory only.
    [[nodiscard]] Result<std::string> read_snapshot(std::string_view name);
    // Replaces the data file by the snapshot, byte for byte, after keeping a
    // snapshot of the current file; answers the restored document. Nothing
    // changes unless the snapshot opens with the current key.
    [[nodiscard]] Result<std::string> restore_snapshot(std::string_view name);
    [[nodiscard]] Status delete_snapshot(std::string_view name);

    // The lost key and the recovery code (see EncryptedStore).
    [[nodiscard]] Result<EncryptedStore::KeyState> key_state();
    [[nodiscard]] Result<EncryptionKey> stored_key();
    [[nodiscard]] Result<bool> recover_key(const EncryptionKey& key);
    [[nodiscard]] Result<std::filesystem::path> move_aside(
        std::chrono::system_clock::time_point now);

  private:
    // Retention after a new snapshot; a failure never fails the step.
    void prune_quietly();

    template <class Operation>
    auto with_locked(Operation&& operation) -> decltype(operation(std::declval<EncryptedStore&>()));

    std::mutex mutex_;
    bool poisoned_ = false;
    EncryptedStore store_;
    SnapshotFolder snapshots_;
};

}  // namespace nivra::store
