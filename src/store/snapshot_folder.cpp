/*
 * Keeps copies of the data file in a `snapshots` folder beside it, and lists, reads, prunes and
 * deletes those copies. Each operation first opens the folder's descriptor with open_folder and
 * then reaches entries relative to it with *at calls. list_in sorts each entry by its name
 * (read_snapshot_file_name), its file type and its first bytes, and prune and remove_all work from
 * that listing while keeping the same folder descriptor. take writes a new copy through
 * PendingCopy, which is either an unnamed file or one under a free final name. It syncs the copy,
 * gives it its name, and then syncs the folder so the new entry is durable.
 */
#include "store/snapshot_folder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <utility>

#include "common/system_error.hpp"
#include "store/file_copy.hpp"
#include "store/file_format.hpp"
#include "store/unique_fd.hpp"

namespace nivra::store {

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr std::string_view folder_name = "snapshots";
// Returned for any name not of our form, and by remove also for one that is missing or is not a
// plain file.
constexpr std::string_view not_ours = "This is not a Nivra snapshot.";
// Two snapshots kept within one millisecond take the next free one.
constexpr int name_attempts = 1000;

enum class Create { No, Yes };

// The folder's descriptor; an invalid one when it does not exist and was not
// to be created. A link in its place is refused, never followed.
Result<UniqueFd> open_folder(const fs::path& data_file, Create create) {
    const fs::path parent = data_file.parent_path();
    const UniqueFd data_folder(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!data_folder.valid()) {
        // With Create::No, a missing parent folder means there are no snapshots yet. This is
        // reported as an invalid descriptor, not as an error.
        if (errno == ENOENT && create == Create::No) {
            return UniqueFd(-1);
        }
        return failure("Could not open " + parent.string() + ": " + last_error_text());
    }
    const std::string name(folder_name);
    // By its whole path, so a trace of what Nivra creates shows where.
    if (create == Create::Yes && ::mkdir((parent / name).c_str(), 0700) != 0 && errno != EEXIST) {
        return failure("Could not create " + (parent / name).string() + ": " + last_error_text());
    }
    UniqueFd folder(
        ::openat(data_folder.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid()) {
        // A folder that was never created gives the same invalid descriptor, and callers treat
        // that as an empty listing.
        if (errno == ENOENT && create == Create::No) {
            return UniqueFd(-1);
        }
        return failure("Could not open " + (parent / name).string() + ": " + last_error_text());
    }
    return folder;
}

// Opens a plain file of the folder for reading; never a link, never blocks on
// a pipe someone put there.
UniqueFd open_plain_file(int folder, const std::string& name) {
    // O_NOCTTY keeps a terminal device from becoming the controlling terminal if one has been put
    // here.
    UniqueFd fd(
        ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info {};
    // If the file opened but is not a regular file (a FIFO, a device or a folder), its descriptor
    // is closed by the destructor and the call reports invalid with errno EINVAL. An open that
    // failed keeps its own errno.
    if (fd.valid() && (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))) {
        errno = EINVAL;
        return UniqueFd(-1);
    }
    return fd;
}

// Whether an opened file begins as an encrypted data file and is long enough
// to be one.
bool looks_like_data_file(int fd, off_t size) {
    // The size is checked first, so a short file is refused without reading it.
    if (size < static_cast<off_t>(smallest_data_file_size)) {
        return false;
    }
    std::array<char, data_file_magic.size()> head{};
    // pread at offset 0 reads the magic without moving the file position. A short read counts as
    // not a data file.
    const ssize_t got = ::pread(fd, head.data(), head.size(), 0);
    return got == static_cast<ssize_t>(head.size()) &&
           std::string_view(head.data(), head.size()) == data_file_magic;
}

// Flushes the folder itself so that entries just created or removed survive a crash. `path` is
// used only in the message.
Status sync_folder(int folder, const fs::path& path) {
    if (::fsync(folder) != 0) {
        return failure("Could not flush " + path.string() + ": " + last_error_text());
    }
    return {};
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// Every entry of the folder but "." and "..".
Result<std::vector<std::string>> entry_names(int folder, const fs::path& path) {
    // fdopendir takes ownership of the descriptor it is given, and closedir closes it. A duplicate
    // is therefore handed over, so the caller's folder descriptor stays open for later *at calls.
    const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        return failure("Could not read " + path.string() + ": " + last_error_text());
    }
    const std::unique_ptr<DIR, DirCloser> dir(::fdopendir(copy));
    if (!dir) {
        ::close(copy);
        return failure("Could not read " + path.string() + ": " + last_error_text());
    }
    ::rewinddir(dir.get());
    std::vector<std::string> names;
    // readdir returns null both at the end and on an error; only a changed errno tells the two
    // apart.
    errno = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    if (errno != 0) {
        return failure("Could not read " + path.string() + ": " + last_error_text());
    }
    return names;
}

// An entry whose name does not parse as ours, or that is not a plain file (checked without
// following links), is Foreign. One that passes both checks but cannot be opened, or fails
// looks_like_data_file, is Damaged. Only the rest become snapshots.
Result<SnapshotListing> list_in(int folder, const fs::path& path) {
    auto names = entry_names(folder, path);
    if (!names) {
        return failure(std::move(names.error()));
    }
    SnapshotListing listing;
    for (std::string& name : *names) {
        const auto ours = read_snapshot_file_name(name);
        struct stat info {};
        const bool plain = ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                           S_ISREG(info.st_mode);
        if (!ours || !plain) {
            listing.unreadable.push_back({std::move(name), UnreadableKind::Foreign});
            continue;
        }
        const UniqueFd fd = open_plain_file(folder, name);
        if (!fd.valid() || !looks_like_data_file(fd.get(), info.st_size)) {
            listing.unreadable.push_back({std::move(name), UnreadableKind::Damaged});
            continue;
        }
        // The size comes from fstatat on the entry, taken before the file was opened.
        listing.snapshots.push_back(
            {std::move(name), *ours, static_cast<std::uint64_t>(info.st_size)});
    }
    // The names sort by the time they carry.
    std::ranges::sort(listing.snapshots, std::ranges::greater{}, &SnapshotEntry::name);
    // Unreadable entries come out in ascending name order, so repeated listings of the same folder
    // match.
    std::ranges::sort(listing.unreadable, {}, &UnreadableEntry::name);
    return listing;
}

// Keeps the folder descriptor open alongside the listing, so prune and remove_all delete through
// the same folder they listed.
struct OpenListing {
    UniqueFd folder;  // invalid when there is no folder
    SnapshotListing listing;
};

Result<OpenListing> open_listing(const fs::path& data_file, const fs::path& path) {
    auto folder = open_folder(data_file, Create::No);
    if (!folder) {
        return failure(std::move(folder.error()));
    }
    // No folder gives an invalid descriptor and an empty listing, and prune and remove_all then
    // walk nothing.
    if (!folder->valid()) {
        return OpenListing{UniqueFd(-1), {}};
    }
    auto listing = list_in(folder->get(), path);
    if (!listing) {
        return failure(std::move(listing.error()));
    }
    return OpenListing{std::move(*folder), std::move(*listing)};
}

// Where the copy is written before it gets its name: an unnamed file of the
// folder where the file system has them, else the final name itself, which
// a failure removes again.
class PendingCopy {
  public:
    // Tries O_TMPFILE first. EOPNOTSUPP, EISDIR and EINVAL are taken to mean it is not supported
    // here and lead to the named fallback; any other error is a failure.
    static Result<PendingCopy> create(int folder, const std::string& fallback_name) {
        UniqueFd fd(::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
        if (fd.valid()) {
            return PendingCopy(folder, std::move(fd), {});
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return failure(last_error_text());
        }
        // O_EXCL makes creation fail rather than write into an existing file of that name. The
        // name is remembered so the destructor unlinks the file unless keep() is called.
        UniqueFd named(::openat(folder, fallback_name.c_str(),
                                O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!named.valid()) {
            return failure(last_error_text());
        }
        return PendingCopy(folder, std::move(named), fallback_name);
    }
    // The moved-from copy's name is cleared, so only one destructor can unlink the file.
    PendingCopy(PendingCopy&& other) noexcept
        : folder_(other.folder_),
          fd_(std::move(other.fd_)),
          named_(std::exchange(other.named_, {})) {}
    PendingCopy& operator=(PendingCopy&&) = delete;
    PendingCopy(const PendingCopy&) = delete;
    PendingCopy& operator=(const PendingCopy&) = delete;
    // An unnamed copy that was never published needs no cleanup, because it disappears when its
    // descriptor closes.
    ~PendingCopy() {
        if (!named_.empty()) {
            ::unlinkat(folder_, named_.c_str(), 0);
        }
    }

    [[nodiscard]] int fd() const { return fd_.get(); }
    [[nodiscard]] const std::string& fallback_name() const { return named_; }

    // Gives the synced copy its name; false with errno EEXIST when the name is
    // taken.
    // A copy written under its final name stays there.
    void keep() { named_.clear(); }

    // Used only for an unnamed copy: take calls it when fallback_name() is empty. Each of the two
    // link attempts treats EEXIST as "try another name" and any other error as failure.
    Result<bool> publish(const std::string& name) {
        if (::linkat(fd_.get(), "", folder_, name.c_str(), AT_EMPTY_PATH) == 0) {
            return true;
        }
        if (errno == EEXIST) {
            return false;
        }
        // Linking by descriptor needs a privilege; the process's own view of
        // its descriptors does not.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
        // AT_SYMLINK_FOLLOW makes linkat link the file that the /proc entry refers to, not the
        // entry itself.
        if (::linkat(AT_FDCWD, self.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return true;
        }
        if (errno == EEXIST) {
            return false;
        }
        return failure(last_error_text());
    }

  private:
    PendingCopy(int folder, UniqueFd fd, std::string named)
        : folder_(folder), fd_(std::move(fd)), named_(std::move(named)) {}

    // folder_ is borrowed, not owned. It must outlive the copy, as it does in take, where the
    // folder descriptor is declared before the copy.
    int folder_;
    UniqueFd fd_;
    std::string named_;
};

// A free name for a snapshot kept now, for the fallback that writes under
// the final name.
std::string free_name(int folder, SnapshotName name) {
    // Stops at the first name with no entry of any kind. Each taken name moves the time on by 1
    // ms, so a snapshot at 01:48:28.123 whose name is taken tries .124 next.
    for (int attempt = 0; attempt < name_attempts; ++attempt) {
        std::string file = snapshot_file_name(name);
        struct stat info {};
        if (::fstatat(folder, file.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            return file;
        }
        name.time += milliseconds{1};
    }
    // After 1000 taken names, the next candidate is returned without being checked. The O_EXCL
    // create in PendingCopy then fails if that name is taken too.
    return snapshot_file_name(name);
}

}  // namespace

// Every failure inside take is wrapped this way, so the message always names the step that was
// stopped.
std::string snapshot_not_kept(std::string_view detail) {
    return "Could not keep a snapshot of your data before this step: " + std::string(detail) + ".";
}

SnapshotFolder::SnapshotFolder(fs::path data_file, RetentionLimits limits, Clock now)
    : data_file_(std::move(data_file)), limits_(limits), now_(std::move(now)) {}

fs::path SnapshotFolder::folder() const { return data_file_.parent_path() / folder_name; }

Result<std::optional<SnapshotEntry>> SnapshotFolder::take(SnapshotReason reason) {
    // The data file is opened as the store opens it; only the snapshots
    // folder's own entries are never followed.
    const UniqueFd source(::open(data_file_.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source.valid()) {
        // A missing data file means there is nothing to copy, so it is not a failure.
        if (errno == ENOENT) {
            return std::nullopt;
        }
        return failure(
            snapshot_not_kept("could not read " + data_file_.string() + ": " + last_error_text()));
    }
    // The size recorded in the returned entry comes from this fstat, taken before the copy is
    // made.
    struct stat info {};
    if (::fstat(source.get(), &info) != 0) {
        return failure(snapshot_not_kept(last_error_text()));
    }
    auto folder = open_folder(data_file_, Create::Yes);
    if (!folder) {
        return failure(snapshot_not_kept(folder.error()));
    }
    // The time is floored to whole milliseconds, the precision that the file name holds.
    SnapshotName name{std::chrono::floor<milliseconds>(now_()), reason};
    // The free name is used only when O_TMPFILE is unavailable. Otherwise publish below searches
    // again from the same starting time.
    auto copy = PendingCopy::create(folder->get(), free_name(folder->get(), name));
    if (!copy) {
        return failure(snapshot_not_kept(copy.error()));
    }
    // On any failure from here on, copy's destructor removes a fallback file, and an unnamed file
    // vanishes with its descriptor, so no partial snapshot stays.
    if (auto copied = copy_file_contents(source.get(), copy->fd()); !copied) {
        return failure(snapshot_not_kept(copied.error()));
    }
    // The data is flushed before the copy is named, so the name never refers to data still held
    // only in the cache.
    if (::fdatasync(copy->fd()) != 0) {
        return failure(snapshot_not_kept(last_error_text()));
    }
    std::string file = copy->fallback_name();
    if (file.empty()) {
        // EEXIST from publish moves the time on by 1 ms and tries again. After 1000 taken names
        // the step fails, and the unnamed copy goes away.
        for (int attempt = 0;; ++attempt) {
            file = snapshot_file_name(name);
            auto published = copy->publish(file);
            if (!published) {
                return failure(snapshot_not_kept(published.error()));
            }
            if (*published) {
                break;
            }
            if (attempt + 1 == name_attempts) {
                return failure(snapshot_not_kept("every name for this moment is taken"));
            }
            name.time += milliseconds{1};
        }
    } else {
        // keep() stops the destructor from unlinking the file. The name is read back because
        // free_name may have moved its time forward.
        copy->keep();
        name = read_snapshot_file_name(file).value_or(name);
    }
    // Syncing the folder makes the new entry itself durable, not only the file's data.
    if (auto synced = sync_folder(folder->get(), this->folder()); !synced) {
        return failure(snapshot_not_kept(synced.error()));
    }
    return SnapshotEntry{std::move(file), name, static_cast<std::uint64_t>(info.st_size)};
}

Status SnapshotFolder::prune() {
    auto opened = open_listing(data_file_, this->folder());
    if (!opened) {
        return failure(std::move(opened.error()));
    }
    // Without a folder the listing is empty and there is nothing to do.
    auto& [folder, listing] = *opened;
    std::size_t kept = 0;
    std::uint64_t kept_bytes = 0;
    bool removed = false;
    // Walks from newest to oldest. A snapshot is kept while fewer than `count` are kept and its
    // size still fits within `bytes`; the newest is always kept, and any other is deleted. With a
    // limit of 200 MB and sizes of 150, 60 and 10 MB, the 150 and the 10 are kept and the 60 is
    // deleted.
    for (const SnapshotEntry& snapshot : listing.snapshots) {
        const bool fits =
            kept < limits_.count && (kept == 0 || kept_bytes + snapshot.size <= limits_.bytes);
        if (fits) {
            ++kept;
            kept_bytes += snapshot.size;
            continue;
        }
        // The first failed deletion stops pruning. Files already deleted stay deleted, and the
        // folder is not synced.
        if (::unlinkat(folder.get(), snapshot.name.c_str(), 0) != 0) {
            return failure("Could not delete " + (this->folder() / snapshot.name).string() + ": " +
                           last_error_text());
        }
        removed = true;
    }
    // The folder is synced only when something was deleted.
    return removed ? sync_folder(folder.get(), this->folder()) : Status{};
}

Result<SnapshotListing> SnapshotFolder::list() const {
    auto opened = open_listing(data_file_, folder());
    if (!opened) {
        return failure(std::move(opened.error()));
    }
    return std::move(opened->listing);
}

Result<std::string> SnapshotFolder::read(std::string_view name) const {
    // Only names of our exact form get past this check, so no name containing a slash or ".." ever
    // reaches openat.
    if (!read_snapshot_file_name(name)) {
        return failure(std::string(not_ours));
    }
    auto folder = open_folder(data_file_, Create::No);
    if (!folder) {
        return failure(std::move(folder.error()));
    }
    const std::string file(name);
    const fs::path path = this->folder() / file;
    // A missing folder is reported the same way as a missing or non-plain file: as a read failure.
    const UniqueFd fd = folder->valid() ? open_plain_file(folder->get(), file) : UniqueFd(-1);
    if (!fd.valid()) {
        return failure("Could not read " + path.string() + ": " + last_error_text());
    }
    std::string bytes;
    // Reads in 64 KiB pieces. EINTR retries the read, and a read of 0 ends the file and returns
    // everything gathered so far.
    std::array<char, std::size_t{1} << 16U> chunk{};
    for (;;) {
        const ssize_t got = ::read(fd.get(), chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return failure("Could not read " + path.string() + ": " + last_error_text());
        }
        if (got == 0) {
            return bytes;
        }
        bytes.append(chunk.data(), static_cast<std::size_t>(got));
    }
}

Status SnapshotFolder::remove(std::string_view name) {
    if (!read_snapshot_file_name(name)) {
        return failure(std::string(not_ours));
    }
    auto folder = open_folder(data_file_, Create::No);
    if (!folder) {
        return failure(std::move(folder.error()));
    }
    const std::string file(name);
    struct stat info {};
    // A missing entry, a link, or anything but a plain file is answered as not ours. This means
    // remove never deletes an entry that list_in would call Foreign.
    if (!folder->valid() ||
        ::fstatat(folder->get(), file.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode)) {
        return failure(std::string(not_ours));
    }
    if (::unlinkat(folder->get(), file.c_str(), 0) != 0) {
        return failure("Could not delete " + (this->folder() / file).string() + ": " +
                       last_error_text());
    }
    return sync_folder(folder->get(), this->folder());
}

Status SnapshotFolder::remove_all() {
    auto opened = open_listing(data_file_, this->folder());
    if (!opened) {
        return failure(std::move(opened.error()));
    }
    // Without a folder the listing is empty and there is nothing to do.
    auto& [folder, listing] = *opened;
    // Names are collected first: proper snapshots and Damaged entries, both of which have our name
    // form. Foreign entries are never deleted.
    std::vector<std::string> ours;
    ours.reserve(listing.snapshots.size() + listing.unreadable.size());
    for (const SnapshotEntry& snapshot : listing.snapshots) {
        ours.push_back(snapshot.name);
    }
    for (const UnreadableEntry& entry : listing.unreadable) {
        if (entry.kind == UnreadableKind::Damaged) {
            ours.push_back(entry.name);
        }
    }
    for (const std::string& name : ours) {
        // ENOENT is accepted for a file that went away after it was listed.
        if (::unlinkat(folder.get(), name.c_str(), 0) != 0 && errno != ENOENT) {
            return failure("Could not delete " + (this->folder() / name).string() + ": " +
                           last_error_text());
        }
    }
    // Files that are not ours keep the folder; they are the user's to remove.
    const bool foreign_left = std::ranges::any_of(listing.unreadable, [](const auto& entry) {
        return entry.kind == UnreadableKind::Foreign;
    });
    if (!foreign_left) {
        const UniqueFd parent(
            ::open(data_file_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        // AT_REMOVEDIR fails when anything is still in the folder, for example a file added since
        // the listing. That failure is ignored, as is failing to open the parent; in both cases
        // the folder is simply left.
        if (parent.valid()) {
            (void)::unlinkat(parent.get(), std::string(folder_name).c_str(), AT_REMOVEDIR);
        }
    }
    return {};
}

}  // namespace nivra::store
