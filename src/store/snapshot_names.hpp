#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace nivra::store {

// Why a snapshot was kept: the destructive step it came before.
enum class SnapshotReason {
    RestoreBackup,    // "restore-backup": a backup file replaced the document
    RestoreSnapshot,  // "restore-snapshot": a snapshot replaced the data file
    Merge,            // "merge": Self Map duplicates merged
    DeleteNote,       // "delete-note"
    DeleteDialog,     // "delete-dialog"
    DeleteReport,     // "delete-report"
};

// The reason's word in file names and on the bridge.
[[nodiscard]] std::string_view reason_word(SnapshotReason reason);
// The reason a word names; nothing for any other text.
[[nodiscard]] std::optional<SnapshotReason> reason_named(std::string_view word);

// A snapshot's file name says when it was kept and why:
//   nivra-snapshot-20261214-014828-123-delete-note.bin
// (UTC date, time and milliseconds, then the reason). Names sort by time.
struct SnapshotName {
    std::chrono::sys_time<std::chrono::milliseconds> time;
    SnapshotReason reason;
};

[[nodiscard]] std::string snapshot_file_name(const SnapshotName& name);
// Reads a file name strictly: exactly the form above, a real date and time,
// one of the reasons. Anything else is not ours.
[[nodiscard]] std::optional<SnapshotName> read_snapshot_file_name(std::string_view file_name);

// The time as ISO 8601 UTC text with milliseconds ("2026-12-14T01:48:28.123Z").
[[nodiscard]] std::string iso_time(std::chrono::sys_time<std::chrono::milliseconds> time);

}  // namespace nivra::store
