#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "store/snapshot_names.hpp"

namespace nivra::store {

// One snapshot: a copy of the data file as it was, still encrypted with the
// same key.
struct SnapshotEntry {
    std::string name;  // the file name, which says when and why
    SnapshotName when_and_why;
    std::uint64_t size = 0;
};

// A file in the snapshots folder that cannot be one of our snapshots.
enum class UnreadableKind {
    Damaged,  // named as ours, but too short or not an encrypted data file
    Foreign,  // any other name, a link, a folder or anything not a plain file
};

struct UnreadableEntry {
    std::string name;
    UnreadableKind kind;
};

struct SnapshotListing {
    std::vector<SnapshotEntry> snapshots;  // newest first
    std::vector<UnreadableEntry> unreadable;
};

// How many snapshots are kept: the newest ones up to both limits, whichever
// is reached first; the newest is kept whatever its size.
struct RetentionLimits {
    std::size_t count = 20;
    std::uint64_t bytes = 200'000'000;
};

// The `snapshots` folder beside the data file. Every file in it is reached
// through the folder's descriptor and opened without following links, and
// only names of our own form are ever read, replaced or deleted: whatever
// else is there is listed as unreadable and left alone. Not thread-safe;
// `DataStore` serialises access with the data file's lock.
class SnapshotFolder {
  public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    explicit SnapshotFolder(std::filesystem::path data_file, RetentionLimits limits = {},
                            Clock now = std::chrono::system_clock::now);

    [[nodiscard]] std::filesystem::path folder() const;

    // Copies the data file as it is into a new snapshot, synced to the device
    // before it appears under its name, so a half-written copy never does.
    // Nothing when there is no data file. A failure (a full disk) leaves no
    // new file behind.
    [[nodiscard]] Result<std::optional<SnapshotEntry>> take(SnapshotReason reason);
    // Deletes the oldest snapshots beyond the limits.
    [[nodiscard]] Status prune();
    [[nodiscard]] Result<SnapshotListing> list() const;
    // The bytes of the snapshot of that name.
    [[nodiscard]] Result<std::string> read(std::string_view name) const;
    [[nodiscard]] Status remove(std::string_view name);
    // Deletes every file named as ours, damaged ones too, then the folder
    // when nothing else is left in it.
    [[nodiscard]] Status remove_all();

  private:
    std::filesystem::path data_file_;
    RetentionLimits limits_;
    Clock now_;
};

// The message of a step stopped because its snapshot could not be kept.
[[nodiscard]] std::string snapshot_not_kept(std::string_view detail);

}  // namespace nivra::store
