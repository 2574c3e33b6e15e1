/*
 * Replaces a file so that a reader sees either its old content or the whole new content. The
 * content is produced through a sink into a temporary file beside the target, data-synced, renamed
 * over the target, and then the parent directory is synced. write_all retries short and
 * interrupted writes. The sink counts the bytes written and hints writeback every 4 MiB. The span
 * overload wraps a single buffer as a producer.
 */
#include "store/atomic_write.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "common/system_error.hpp"
#include "store/unique_fd.hpp"

namespace nivra::store {

namespace {

namespace fs = std::filesystem;

Status write_all(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        // write may accept fewer bytes than asked, and the loop goes on from where it stopped.
        // EINTR retries, and any other error ends with errno's text.
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return failure(last_error_text());
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
}

}  // namespace

Status sync_directory(const fs::path& directory) {
    // A directory is synced through a descriptor opened on it, and O_DIRECTORY makes a path that
    // is not a directory fail here.
    const UniqueFd fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid() || ::fsync(fd.get()) != 0) {
        return failure("Could not flush " + directory.string() + ": " + last_error_text());
    }
    return {};
}

fs::path temporary_path_for(const fs::path& path) {
    fs::path temporary = path;
    // Only the last extension is swapped, so data.bin becomes data.bin.tmp, and a path without an
    // extension gets .bin.tmp appended.
    temporary.replace_extension("bin.tmp");
    return temporary;
}

Status write_atomically(const fs::path& path, const ContentWriter& produce) {
    const fs::path parent = path.parent_path();
    // A bare file name has no parent directory to create or to sync.
    if (parent.empty()) {
        return failure("Invalid data path");
    }
    std::error_code created;
    fs::create_directories(parent, created);
    if (created) {
        return failure("Could not create " + parent.string() + ": " + created.message());
    }

    const fs::path temporary = temporary_path_for(path);
    const auto could_not_write = [&] {
        return failure("Could not write " + temporary.string() + ": " + last_error_text());
    };
    // O_TRUNC discards whatever a failed attempt left behind; mode 0600 applies only when the file
    // is newly created.
    UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!fd.valid()) {
        return could_not_write();
    }
    // Large content starts going to the device while the rest is still
    // being produced, so the final data sync has little left to wait for.
    constexpr off_t writeback_step = off_t{4} << 20U;
    // Example: writes of 3 MiB and then 2 MiB bring written_total to 5 MiB, so those 5 MiB are
    // sent and sent_to_device becomes 5 MiB. The next hint waits until 9 MiB have been written.
    off_t written_total = 0;
    off_t sent_to_device = 0;
    const ByteSink write = [&](std::span<const std::uint8_t> bytes) -> Status {
        if (auto written = write_all(fd.get(), bytes); !written) {
            return failure("Could not write " + temporary.string() + ": " + written.error());
        }
        written_total += static_cast<off_t>(bytes.size());
        if (written_total - sent_to_device >= writeback_step) {
            // Only a hint: the data sync below is what guarantees durability.
            (void)::sync_file_range(fd.get(), sent_to_device, written_total - sent_to_device,
                                    SYNC_FILE_RANGE_WRITE);
            sent_to_device = written_total;
        }
        return {};
    };
    // An error from the producer returns before the rename, so the target keeps its old content.
    if (auto produced = produce(write); !produced) {
        return produced;
    }
    if (::fdatasync(fd.get()) != 0) {
        return failure("Could not flush " + temporary.string() + ": " + last_error_text());
    }
    // close can still report a write error, so its result is checked before the rename.
    if (fd.close() != 0) {
        return could_not_write();
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        return failure("Could not replace " + path.string() + ": " + last_error_text());
    }
    // Without this sync, the rename itself could be lost in a crash.
    return sync_directory(parent);
}

Status write_atomically(const fs::path& path, std::span<const std::uint8_t> bytes) {
    return write_atomically(path, [bytes](const ByteSink& write) { return write(bytes); });
}

}  // namespace nivra::store
