/*
 * Tests `write_atomically`, which writes a target by way of a temporary file beside it and then
 * replaces the target. The tests cover how `temporary_path_for` names that file, the creation of
 * missing parent directories, owner-only permissions, the exact message for each failure, and that
 * every failure leaves the old target unchanged.
 */
#include "store/atomic_write.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "store/bytes.hpp"
#include "temp_dir.hpp"

namespace nivra::store {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

TEST(AtomicWrite, NamesTheTemporaryFileBesideTheTarget) {
    // Both names end in ".bin.tmp": a name already ending in ".bin" gains ".tmp", while "/d/plain"
    // gains the whole ".bin.tmp".
    EXPECT_EQ(temporary_path_for("/d/nivra-data.bin"), fs::path("/d/nivra-data.bin.tmp"));
    EXPECT_EQ(temporary_path_for("/d/plain"), fs::path("/d/plain.bin.tmp"));
}

TEST(AtomicWrite, CreatesMissingDirectoriesAndAnOwnerOnlyFile) {
    const testing::TempDir dir;
    const fs::path target = dir.path() / "a" / "b" / "nivra-data.bin";
    // With the umask at 0, the 0600 result cannot come from the umask. The old mask is restored
    // straight after so later tests are unaffected.
    const mode_t old_mask = ::umask(0);  // even a permissive umask gives 0600
    const Status written = write_atomically(target, bytes_of("content"));
    ::umask(old_mask);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(read_file(target), "content");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // A successful write leaves no temporary file behind.
    EXPECT_FALSE(fs::exists(temporary_path_for(target)));
}

TEST(AtomicWrite, ReportsEachFailureAndKeepsTheOldFile) {
    const testing::TempDir dir;
    const fs::path blocker = dir.path() / "file";
    write_file(blocker, "not a directory");
    const fs::path target = dir.path() / "ok" / "nivra-data.bin";
    write_file(target, "old");

    // A bare file name with no parent directory is refused with its own message.
    EXPECT_EQ(write_atomically("nivra-data.bin", bytes_of("x")).error(), "Invalid data path");

    // The parent path runs through a regular file, so creating directories fails and the message
    // names that file.
    const fs::path under_file = blocker / "nivra-data.bin";
    EXPECT_EQ(write_atomically(under_file, bytes_of("x")).error(),
              "Could not create " + blocker.string() + ": Not a directory");

    // A directory sitting at the temporary path makes opening it for writing fail; the target must
    // still read "old".
    fs::create_directory(temporary_path_for(target));
    EXPECT_EQ(write_atomically(target, bytes_of("new")).error(),
              "Could not write " + temporary_path_for(target).string() + ": Is a directory");
    EXPECT_EQ(read_file(target), "old");
    fs::remove(temporary_path_for(target));

    // A producer's own failure stops the replacement; the half-written
    // temporary file stays for the next attempt to truncate.
    const Status stopped = write_atomically(target, [](const ByteSink& write) -> Status {
        // In the producer form, the producer receives a `ByteSink` and returns its own `Status`; a
        // failed sink write is passed straight back.
        if (auto sent = write(bytes_of("half")); !sent) {
            return sent;
        }
        return failure("Encryption failed.");
    });
    EXPECT_EQ(stopped.error(), "Encryption failed.");
    EXPECT_EQ(read_file(target), "old");
    EXPECT_EQ(read_file(temporary_path_for(target)), "half");

    // The target itself is a non-empty directory, so only the final replace step fails; just the
    // message prefix is checked.
    const fs::path onto_directory = dir.path() / "ok" / "occupied.bin";
    fs::create_directories(onto_directory / "child");
    const Status replaced = write_atomically(onto_directory, bytes_of("x"));
    ASSERT_FALSE(replaced);
    EXPECT_TRUE(replaced.error().starts_with("Could not replace " + onto_directory.string() + ": "))
        << replaced.error();
}

}  // namespace
}  // namespace nivra::store
