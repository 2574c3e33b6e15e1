#include "app/instance_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "common/system_error.hpp"

namespace nivra::app {

namespace {

namespace fs = std::filesystem;

constexpr mode_t private_directory = 0700;
constexpr mode_t private_file = 0600;

std::unexpected<LockError> unusable(const fs::path& directory, const std::string& reason) {
    return std::unexpected(LockError{
        LockFailure::Unusable, "Nivra cannot use its data folder " + directory.string() + " (" +
                                   reason +
                                   "), so it would not be able to save; it has not started."});
}

// The data directory, made private as the store makes it; its parents are
// ordinary folders of the user's home.
std::error_code create_private_directory(const fs::path& directory) {
    std::error_code error;
    if (directory.has_parent_path()) {
        fs::create_directories(directory.parent_path(), error);
        if (error) {
            return error;
        }
    }
    if (::mkdir(directory.c_str(), private_directory) != 0 && errno != EEXIST) {
        return {errno, std::system_category()};
    }
    return {};
}

}  // namespace

std::expected<InstanceLock, LockError> InstanceLock::acquire(const fs::path& directory) {
    if (auto error = create_private_directory(directory)) {
        return unusable(directory, error.message());
    }
    const fs::path path = directory / file_name;
    // Close-on-exec: the webview's helper processes must not inherit the lock
    // and keep it after Nivra has gone.
    store::UniqueFd fd(
        ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, private_file));
    if (!fd.valid()) {
        return unusable(directory, last_error_text());
    }
    int locked = 0;
    do {
        locked = ::flock(fd.get(), LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        if (errno == EWOULDBLOCK) {
            return std::unexpected(LockError{LockFailure::AlreadyRunning,
                                             "Nivra is already running: another copy is using " +
                                                 directory.string() +
                                                 ". Close it there before starting Nivra again."});
        }
        return unusable(directory, last_error_text());
    }
    // An existing lock file opens even in a directory that no longer takes
    // new files, where every save would fail.
    if (::access(directory.c_str(), W_OK | X_OK) != 0) {
        return unusable(directory, last_error_text());
    }
    return InstanceLock(std::move(fd));
}

}  // namespace nivra::app
