/*
 * Stages a download in a private temporary folder beside its destination and moves it into place
 * only once it is complete. create makes the folder with mkdtemp, and the webview writes to
 * writing_path. commit limits the file to its owner, syncs it, renames it over the destination and
 * syncs the folder. discard, run by commit and by the destructor, removes the folder; an empty
 * folder_ marks a moved-from, committed or discarded object, so removal happens once. is_own_blob
 * and file_name_from check the URI and the name a download offers.
 */
#include "shell/download_target.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <system_error>
#include <utility>
#include <vector>

#include "common/system_error.hpp"

namespace nivra::shell {

namespace {

constexpr mode_t owner_only = 0600;

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    explicit Descriptor(int descriptor) : fd(descriptor) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    int fd;
};

Status owner_only_and_synced(const std::filesystem::path& path) {
    // O_NOFOLLOW refuses a symbolic link placed at the writing path, so the mode change and sync
    // act on the file itself.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (file.fd < 0) {
        return failure("The downloaded file could not be opened: " + last_error_text() + ".");
    }
    // The sync happens before the rename, so the content is on disk before the destination name
    // points at it.
    if (::fchmod(file.fd, owner_only) != 0 || ::fsync(file.fd) != 0) {
        return failure("The downloaded file could not be made private: " + last_error_text() + ".");
    }
    return {};
}

void sync_directory(const std::filesystem::path& directory) {
    const Descriptor folder(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd >= 0) {
        // The file is in place either way; this only hurries it to the disk.
        (void)::fsync(folder.fd);
    }
}

}  // namespace

bool is_own_blob(std::string_view uri, std::span<const std::string> page_prefixes) {
    constexpr std::string_view blob = "blob:";
    if (!uri.starts_with(blob)) {
        return false;
    }
    uri.remove_prefix(blob.size());
    for (const auto& prefix : page_prefixes) {
        if (uri.starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

std::string file_name_from(std::string_view offered) {
    // Only '/' separates components. "a/b/../" is empty after its last slash, and "x/.." leaves
    // "..", so both become "download".
    const auto slash = offered.find_last_of('/');
    if (slash != std::string_view::npos) {
        offered.remove_prefix(slash + 1);
    }
    if (offered.empty() || offered == "." || offered == "..") {
        return "download";
    }
    return std::string(offered);
}

StagedDownload::StagedDownload(std::filesystem::path destination, std::filesystem::path folder)
    : destination_(std::move(destination)),
      folder_(std::move(folder)),
      writing_(folder_ / destination_.filename()) {}

StagedDownload::StagedDownload(StagedDownload&& other) noexcept
    : destination_(std::move(other.destination_)),
      folder_(std::exchange(other.folder_, {})),
      writing_(std::move(other.writing_)) {}

StagedDownload::~StagedDownload() { discard(); }

Result<StagedDownload> StagedDownload::create(std::filesystem::path destination) {
    if (!destination.has_filename()) {
        return failure("There is no file name to save under.");
    }
    auto pattern = (destination.parent_path() / ".nivra-saving-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so it needs a writable, zero-terminated buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkdtemp makes the folder with mode 0700.
    if (::mkdtemp(buffer.data()) == nullptr) {
        return failure("The folder " + destination.parent_path().string() +
                       " cannot be written to: " + last_error_text() + ".");
    }
    return StagedDownload(std::move(destination), std::filesystem::path(buffer.data()));
}

Status StagedDownload::commit() {
    if (folder_.empty()) {
        return failure("The download was already saved or given up.");
    }
    auto result = owner_only_and_synced(writing_);
    // rename replaces an existing destination in one step, so readers see either the old file or
    // the new one. It cannot cross filesystems, and keeping the folder beside the destination
    // keeps both on the same one.
    if (result && std::rename(writing_.c_str(), destination_.c_str()) != 0) {
        result = failure("The file could not be put in place: " + last_error_text() + ".");
    }
    if (result) {
        sync_directory(destination_.parent_path());
    }
    discard();
    return result;
}

void StagedDownload::discard() noexcept {
    if (folder_.empty()) {
        return;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    folder_.clear();
}

}  // namespace nivra::shell
