/*
 * Tests the snapshots a DataStore keeps of its encrypted data file: the file-name format, copies
 * taken per reason, listing newest first, reading, restoring, retention by count and bytes, and
 * clearing. Each Fixture builds a store from an EncryptedStore over an in-memory keyring and a
 * SnapshotFolder whose clock moves one second per reading, then checks the snapshots folder on
 * disk directly. Links, directories, FIFOs and misnamed or truncated files in the folder must be
 * listed as unreadable and left in place, and a wrong key or a full disk must leave the data file
 * and folder as they were.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "store/data_store.hpp"
#include "store/snapshot_folder.hpp"
#include "store/snapshot_names.hpp"
#include "support/memory_key_store.hpp"
#include "temp_dir.hpp"

namespace nivra::store {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// A clock that moves one second on with every reading, so names are told
// apart and ordered.
SnapshotFolder::Clock ticking_clock() {
    // Starts one hour into the day and gives that time plus one second on the first reading; the
    // shared_ptr lets every copy of the returned function advance the same counter.
    auto next = std::make_shared<system_clock::time_point>(sys_days{2026y / 12 / 14} + 1h);
    return [next] { return *next += 1s; };
}

struct Fixture {
    TempDir dir;
    fs::path data_file = dir.path() / "nivra-data.bin";
    fs::path folder = dir.path() / "snapshots";
    std::shared_ptr<MemoryKeyring> keyring = std::make_shared<MemoryKeyring>();

    // Each call starts a new clock from the same instant, so a second store built from one fixture
    // would hand out the same times again.
    DataStore store(RetentionLimits limits = {}) {
        return DataStore(EncryptedStore(data_file, std::make_unique<MemoryKeyStore>(keyring)),
                         SnapshotFolder(data_file, limits, ticking_clock()));
    }

    // Names of everything in the folder, links, directories and FIFOs included, sorted so they
    // compare as lists; empty when the folder does not exist.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        if (fs::exists(folder)) {
            for (const auto& entry : fs::directory_iterator(folder)) {
                names.push_back(entry.path().filename().string());
            }
        }
        std::ranges::sort(names);
        return names;
    }
};

TEST(SnapshotNames, ReadBackWhatIsWrittenAndNothingElse) {
    // The name carries the date, the time to the millisecond and the reason word, and reads back
    // to the same time point.
    const SnapshotName name{sys_days{2026y / 12 / 14} + 1h + 48min + 28s + 123ms,
                            SnapshotReason::DeleteNote};
    const std::string file = snapshot_file_name(name);
    EXPECT_EQ(file, "nivra-snapshot-20261214-014828-123-delete-note.bin");
    const auto read = read_snapshot_file_name(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->time, name.time);
    EXPECT_EQ(iso_time(read->time), "2026-12-14T01:48:28.123Z");

    // Each must be rejected: a temporary suffix, impossible dates and times, an unknown reason,
    // digits moved across a dash, a sign, a path leaving the folder, the data file's name, and the
    // empty string.
    for (const char* foreign : {
             "nivra-snapshot-20261214-014828-123-delete-note.bin.tmp",
             "nivra-snapshot-20261314-014828-123-merge.bin",    // month 13
             "nivra-snapshot-20260230-014828-123-merge.bin",    // 30 February
             "nivra-snapshot-20261214-246000-123-merge.bin",    // 24:60
             "nivra-snapshot-20261214-014828-123-explode.bin",  // no such reason
             "nivra-snapshot-2026121-4014828-123-merge.bin",
             "nivra-snapshot-+2026121-014828-123-merge.bin",
             "../nivra-data.bin",
             "nivra-data.bin",
             "",
         }) {
        EXPECT_FALSE(read_snapshot_file_name(foreign)) << foreign;
    }
}

TEST(Snapshots, EachStepKeepsOneCopyOfTheFileAsItIsAndItsRestoreBringsItBack) {
    Fixture f;
    DataStore store = f.store();
    ASSERT_TRUE(store.save(R"({"notes":["before"]})"));
    const std::string before = read_file(f.data_file);

    // One snapshot per reason; each adds exactly one file whose bytes equal the encrypted data
    // file, so a snapshot is a copy and not a new encryption.
    for (const auto reason :
         {SnapshotReason::RestoreBackup, SnapshotReason::Merge, SnapshotReason::DeleteNote,
          SnapshotReason::DeleteDialog, SnapshotReason::DeleteReport}) {
        const std::size_t count = f.files().size();
        auto taken = store.take_snapshot(reason);
        ASSERT_TRUE(taken) << taken.error();
        ASSERT_TRUE(*taken);
        EXPECT_EQ(f.files().size(), count + 1) << reason_word(reason);
        EXPECT_EQ((*taken)->when_and_why.reason, reason);
        const fs::path copy = f.folder / (*taken)->name;
        EXPECT_EQ(read_file(copy), before) << "a copy, not a re-encryption";
        // Snapshot files are owner read and write only, and the folder is owner only.
        EXPECT_EQ(fs::status(copy).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
    }
    EXPECT_EQ(fs::status(f.folder).permissions() & fs::perms::all, fs::perms::owner_all);

    ASSERT_TRUE(store.save(R"({"notes":[]})"));
    const std::string after = read_file(f.data_file);
    auto listing = store.list_snapshots();
    ASSERT_TRUE(listing);
    ASSERT_EQ(listing->snapshots.size(), 5U);
    // The listing is newest first, so the front is the last reason taken and the back is the
    // first.
    EXPECT_EQ(listing->snapshots.front().when_and_why.reason, SnapshotReason::DeleteReport)
        << "newest first";
    EXPECT_EQ(store.read_snapshot(listing->snapshots.back().name).value(),
              R"({"notes":["before"]})");

    // Restoring the oldest puts its bytes back into the data file and returns the document they
    // decrypt to.
    auto restored = store.restore_snapshot(listing->snapshots.back().name);
    ASSERT_TRUE(restored) << restored.error();
    EXPECT_EQ(*restored, R"({"notes":["before"]})");
    EXPECT_EQ(read_file(f.data_file), before) << "byte for byte";
    EXPECT_EQ(store.load().value(), R"({"notes":["before"]})");

    // The restore kept what it replaced first.
    auto now = store.list_snapshots();
    // Five snapshots taken, plus one that the restore took of the file it replaced, under its own
    // reason.
    ASSERT_EQ(now->snapshots.size(), 6U);
    EXPECT_EQ(now->snapshots.front().when_and_why.reason, SnapshotReason::RestoreSnapshot);
    EXPECT_EQ(read_file(f.folder / now->snapshots.front().name), after);
}

TEST(Snapshots, WithoutADataFileThereIsNothingToKeep) {
    Fixture f;
    DataStore store = f.store();
    // With no data file the result is a value holding nothing, and the folder is not even created.
    auto taken = store.take_snapshot(SnapshotReason::Merge);
    ASSERT_TRUE(taken);
    EXPECT_FALSE(*taken);
    EXPECT_FALSE(fs::exists(f.folder));
    EXPECT_TRUE(store.list_snapshots().value().snapshots.empty());
}

TEST(Snapshots, KeepTheNewestTwentyOrTheByteLimitWhicheverIsSmaller) {
    struct Case {
        RetentionLimits limits;
        int taken;
        std::size_t kept;
    };
    // Default limits keep 20 of 25; with 3000 bytes only three files fit, and with 10 bytes, less
    // than any file, the newest still stays.
    for (const Case& c : {
             Case{{}, 25, 20},
             Case{{.count = 20, .bytes = 3 * 1000}, 10, 3},  // each file is about 1 KB
             Case{{.count = 20, .bytes = 10}, 4, 1},         // the newest stays whatever its size
         }) {
        Fixture f;
        DataStore store = f.store(c.limits);
        // A 960-byte document makes every snapshot the same size, so the byte budget works as a
        // plain count of files.
        ASSERT_TRUE(store.save(std::string(960, 'x')));
        std::vector<std::string> names;
        for (int i = 0; i < c.taken; ++i) {
            names.push_back(store.take_snapshot(SnapshotReason::DeleteNote).value()->name);
        }
        auto listing = store.list_snapshots().value();
        ASSERT_EQ(listing.snapshots.size(), c.kept) << c.taken;
        // The newest ones are the ones left.
        for (std::size_t i = 0; i < c.kept; ++i) {
            // The listing runs newest first, so entry i matches the i-th name counted from the
            // end.
            EXPECT_EQ(listing.snapshots[i].name, names[names.size() - 1 - i]);
        }
    }
}

TEST(Snapshots, WhatIsNotOursIsListedAsUnreadableNeverFollowedOrDeleted) {
    Fixture f;
    DataStore store = f.store({.count = 2, .bytes = 200'000'000});
    ASSERT_TRUE(store.save("{}"));
    ASSERT_TRUE(store.take_snapshot(SnapshotReason::Merge).value());

    const TempDir outside;
    const fs::path target = outside.path() / "elsewhere.bin";
    write_file(target, read_file(f.data_file));
    const std::string linked = "nivra-snapshot-20200101-000000-000-merge.bin";
    const std::string truncated = "nivra-snapshot-20200101-000000-001-merge.bin";
    const std::string foreign = "holiday.jpg";
    const std::string nearly = "nivra-snapshot-20201301-000000-000-merge.bin";
    fs::create_symlink(target, f.folder / linked);
    // Correct name, but only the first 20 bytes of the file: listed as damaged.
    write_file(f.folder / truncated, read_file(f.data_file).substr(0, 20));
    write_file(f.folder / foreign, "not ours");
    // Full contents but month 13 in the name: listed as foreign, not as a snapshot.
    write_file(f.folder / nearly, read_file(f.data_file));
    fs::create_directory(f.folder / "nivra-snapshot-20200101-000000-002-merge.bin");
    // Opening a FIFO for reading waits for a writer, so the listing has to sort it out without
    // reading it.
    ASSERT_EQ(::mkfifo((f.folder / "nivra-snapshot-20200101-000000-003-merge.bin").c_str(), 0600),
              0);

    // Retention (two kept) runs with every snapshot; the strangers survive it.
    for (int i = 0; i < 3; ++i) {
        // Retention runs on each of these three, leaving two real snapshots while every stranger
        // stays.
        ASSERT_TRUE(store.take_snapshot(SnapshotReason::DeleteNote));
    }
    auto listing = store.list_snapshots().value();
    EXPECT_EQ(listing.snapshots.size(), 2U);
    std::vector<std::pair<std::string, UnreadableKind>> unreadable;
    for (const auto& entry : listing.unreadable) {
        unreadable.emplace_back(entry.name, entry.kind);
    }
    // Unreadable entries come in name order, each with its kind.
    EXPECT_EQ(unreadable,
              (std::vector<std::pair<std::string, UnreadableKind>>{
                  {foreign, UnreadableKind::Foreign},
                  {linked, UnreadableKind::Foreign},
                  {truncated, UnreadableKind::Damaged},
                  {"nivra-snapshot-20200101-000000-002-merge.bin", UnreadableKind::Foreign},
                  {"nivra-snapshot-20200101-000000-003-merge.bin", UnreadableKind::Foreign},
                  {nearly, UnreadableKind::Foreign},
              }));

    // A link is never read through, restored from or deleted.
    EXPECT_FALSE(store.read_snapshot(linked));
    EXPECT_FALSE(store.restore_snapshot(linked));
    EXPECT_FALSE(store.delete_snapshot(linked));
    EXPECT_FALSE(store.restore_snapshot(truncated));
    EXPECT_EQ(store.delete_snapshot(foreign).error(), "This is not a Nivra snapshot.");
    // A path leaving the folder is refused with the same message as any other foreign name.
    EXPECT_EQ(store.read_snapshot("../nivra-data.bin").error(), "This is not a Nivra snapshot.");

    // Deleting everything takes our own files, damaged ones too, and leaves
    // the rest where it is, the link's target untouched.
    ASSERT_TRUE(store.clear());
    EXPECT_FALSE(fs::exists(f.data_file));
    EXPECT_EQ(f.files(), (std::vector<std::string>{
                             foreign, linked, "nivra-snapshot-20200101-000000-002-merge.bin",
                             "nivra-snapshot-20200101-000000-003-merge.bin", nearly}));
    EXPECT_TRUE(fs::is_symlink(f.folder / linked));
    EXPECT_TRUE(fs::exists(target));
}

TEST(Snapshots, DeletingEverythingRemovesThemWithTheDocumentAndTheKey) {
    Fixture f;
    DataStore store = f.store();
    ASSERT_TRUE(store.save("{}"));
    ASSERT_TRUE(store.take_snapshot(SnapshotReason::Merge).value());
    ASSERT_TRUE(store.take_snapshot(SnapshotReason::DeleteNote).value());
    ASSERT_TRUE(store.clear());
    EXPECT_FALSE(fs::exists(f.folder));
    EXPECT_FALSE(fs::exists(f.data_file));
    EXPECT_FALSE(f.keyring->password);
}

TEST(Snapshots, OneThatTheCurrentKeyCannotOpenIsNeverRestored) {
    Fixture f;
    DataStore store = f.store();
    ASSERT_TRUE(store.save("old"));
    const std::string name = store.take_snapshot(SnapshotReason::Merge).value()->name;
    const std::string data = read_file(f.data_file);
    const auto before = f.files();
    f.keyring->password = std::string(64, 'b');  // another key

    // Both reading and restoring fail on decryption, and neither the data file nor the folder
    // changes.
    EXPECT_TRUE(store.read_snapshot(name).error().starts_with("Could not decrypt"));
    EXPECT_TRUE(store.restore_snapshot(name).error().starts_with("Could not decrypt"));
    EXPECT_EQ(read_file(f.data_file), data);
    EXPECT_EQ(f.files(), before);
}

// A disk too full for the copy: the step stops with the system's words and
// nothing new is left in the folder.
TEST(Snapshots, AFailedCopyStopsWithAMessageAndLeavesNothingBehind) {
    Fixture f;
    DataStore store = f.store();
    // A 200,000-byte document gives a file well over the 64 KB limit set below, so copying it must
    // fail.
    ASSERT_TRUE(store.save(std::string(200'000, 'x')));
    ASSERT_TRUE(store.take_snapshot(SnapshotReason::Merge).value());
    const auto before = f.files();
    const std::string data = read_file(f.data_file);

    // Writes beyond 64 KB fail as they would on a full disk.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; with the signal
    // ignored, the write fails with EFBIG instead.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    auto taken = store.take_snapshot(SnapshotReason::DeleteDialog);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    ASSERT_FALSE(taken);
    EXPECT_TRUE(
        taken.error().starts_with("Could not keep a snapshot of your data before this step: "))
        << taken.error();
    EXPECT_EQ(f.files(), before);
    EXPECT_EQ(read_file(f.data_file), data);
}

}  // namespace
}  // namespace nivra::store
