#pragma once

#include <filesystem>
#include <string>
#include <utility>

#include "common/result.hpp"
#include "store/unique_fd.hpp"

namespace nivra::app {

// Why the data directory could not be claimed.
enum class LockFailure {
    // Another Nivra process holds it.
    AlreadyRunning,
    // The directory or its lock file cannot be created or written.
    Unusable,
};

struct LockError {
    LockFailure kind;
    // One English sentence for standard error.
    std::string text;
};

// An advisory lock on the data directory, held until this object goes away
// or the process ends (however it ends: a crashed holder leaves no lock
// behind, only a file that the next start takes over).
class InstanceLock {
  public:
    static constexpr const char* file_name = "nivra.lock";

    // Creates the directory (0700) and its lock file when missing, takes the
    // lock without waiting, and checks that the directory can be written, so
    // that a start never ends up unable to save.
    [[nodiscard]] static std::expected<InstanceLock, LockError> acquire(
        const std::filesystem::path& directory);

  private:
    explicit InstanceLock(store::UniqueFd fd) : fd_(std::move(fd)) {}
    // Closing it releases the lock.
    store::UniqueFd fd_;
};

}  // namespace nivra::app
