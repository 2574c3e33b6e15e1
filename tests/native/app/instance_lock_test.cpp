/*
 * Tests InstanceLock::acquire against real directories and processes. The data directory it
 * creates has mode 0700 and holds only the lock file. A second acquire fails with AlreadyRunning,
 * and a message naming the directory, until the first holder is gone. A lock left by a dead child
 * is taken over, and a directory that cannot be made gives Unusable. A program that a child starts
 * through exec does not find the lock file among its open descriptors.
 */
#include "app/instance_lock.hpp"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "store/temp_dir.hpp"

namespace nivra::app {
namespace {

namespace fs = std::filesystem;
using store::testing::TempDir;

TEST(InstanceLock, CreatesAPrivateDirectoryWithOnlyTheLockFile) {
    const TempDir home;
    const fs::path directory = home.path() / "share" / "app.nivra";
    ASSERT_TRUE(InstanceLock::acquire(directory).has_value());

    struct stat status {};
    ASSERT_EQ(::stat(directory.c_str(), &status), 0);
    // Only the permission bits are compared, so the file-type bits in st_mode do not matter.
    EXPECT_EQ(status.st_mode & 0777U, 0700U);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{InstanceLock::file_name});
}

TEST(InstanceLock, ASecondHolderIsToldNivraIsRunningUntilTheFirstLetsGo) {
    const TempDir home;
    std::optional<InstanceLock> first;
    // The lock is held in an optional so that reset can end the first holder's lifetime in the
    // middle of the test.
    first.emplace(*InstanceLock::acquire(home.path()));

    auto second = InstanceLock::acquire(home.path());
    ASSERT_FALSE(second.has_value());
    EXPECT_EQ(second.error().kind, LockFailure::AlreadyRunning);
    EXPECT_TRUE(second.error().text.starts_with("Nivra is already running"));
    EXPECT_NE(second.error().text.find(home.path().string()), std::string::npos);

    first.reset();
    EXPECT_TRUE(InstanceLock::acquire(home.path()).has_value());
}

TEST(InstanceLock, TakesOverTheFileACrashedProcessLeftBehind) {
    const TempDir home;
    // A lock file that already exists must not stop acquire; only a held lock does.
    std::ofstream(home.path() / InstanceLock::file_name) << "left by a crash";
    // A child takes the lock and dies without letting go.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // _exit skips destructors, so the lock object is never destroyed; the lock has to go away
        // with the process.
        auto lock = InstanceLock::acquire(home.path());
        ::_exit(lock.has_value() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);

    EXPECT_TRUE(InstanceLock::acquire(home.path()).has_value());
}

TEST(InstanceLock, ADirectoryThatCannotBeMadeIsUnusable) {
    const TempDir home;
    std::ofstream(home.path() / "file") << "not a folder";
    // The path runs through a regular file, so the directory cannot be created.
    auto lock = InstanceLock::acquire(home.path() / "file" / "app.nivra");
    ASSERT_FALSE(lock.has_value());
    EXPECT_EQ(lock.error().kind, LockFailure::Unusable);
    EXPECT_NE(lock.error().text.find("cannot use its data folder"), std::string::npos);
}

TEST(InstanceLock, AHelperProcessStartedLaterDoesNotInheritTheLock) {
    const TempDir home;
    auto lock = InstanceLock::acquire(home.path());
    ASSERT_TRUE(lock.has_value());
    // A program that Nivra starts (the webview's helpers) sees no open lock
    // file: count the lock file among the new program's descriptors.
    const std::string script =
        "ls -l /proc/self/fd | grep -c " + std::string(InstanceLock::file_name);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // grep -c succeeds only when it counts at least one match. The shell therefore exits 1 if the
    // lock file is open and 0 if it is not; exit status 2 means execl itself failed.
    if (child == 0) {
        ::execl("/bin/sh", "sh", "-c", (script + " >/dev/null && exit 1 || exit 0").c_str(),
                nullptr);
        ::_exit(2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace nivra::app
