/*
 * Copies one open file's contents into another, trying the cheapest kernel method first. A FICLONE
 * reflink is attempted once. When it fails, for any reason, copy_file_range runs in 1 GiB steps. A
 * plain read/write loop takes over only when the kernel refuses before any byte has moved. Both
 * loops retry on EINTR and return the system's error text on any other failure.
 */
#include "store/file_copy.hpp"

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>

#include "common/system_error.hpp"

namespace nivra::store {

namespace {

// The kernel cannot copy between these two files itself.
bool kernel_copy_unavailable(int error) {
    // These errors mean the kernel cannot copy between these two files at all. Any other error is
    // a real failure and is reported.
    return error == EXDEV || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL ||
           error == ENOTTY || error == EPERM;
}

Status copy_by_reading(int from, int to) {
    // The 1 MiB buffer is a local array, so it lives on the stack for the whole copy.
    std::array<char, std::size_t{1} << 20U> buffer{};
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return failure(last_error_text());
        }
        if (got == 0) {
            return {};
        }
        // A write may take fewer bytes than offered, so the loop repeats until all `got` bytes are
        // out. For example, 1 MiB read and 300 KiB written leaves 724 KiB for the next pass.
        for (ssize_t done = 0; done < got;) {
            const ssize_t written =
                ::write(to, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written < 0) {
                return failure(last_error_text());
            }
            done += written;
        }
    }
}

}  // namespace

Status copy_file_contents(int from, int to) {
    // A reflink shares the source's extents instead of copying them. When it succeeds, the whole
    // file is done in one call.
    if (::ioctl(to, FICLONE, from) == 0) {
        return {};
    }
    constexpr std::size_t step = std::size_t{1} << 30U;
    bool copied_any = false;
    for (;;) {
        // Null offsets make the kernel use and advance both files' own positions, so each call
        // continues where the last one stopped. A result of 0 means the end of `from`.
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, step, 0);
        if (copied < 0 && errno == EINTR) {
            continue;
        }
        // Falling back is allowed only before anything has been copied. Once data has moved, an
        // error is returned rather than mixing the two methods.
        if (copied < 0 && !copied_any && kernel_copy_unavailable(errno)) {
            return copy_by_reading(from, to);
        }
        if (copied < 0) {
            return failure(last_error_text());
        }
        if (copied == 0) {
            return {};
        }
        copied_any = true;
    }
}

}  // namespace nivra::store
