/*
 * Moves document bytes between processes through sealed memory files. sealed_copy creates a memfd,
 * maps it, copies the text in, unmaps it and seals it. map_sealed checks a received file's seals
 * and size before mapping it read-only. Every system failure becomes a text naming the step and
 * the system's error.
 */
#include "channel/shared_memory.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "channel/channel_texts.hpp"
#include "common/system_error.hpp"

namespace nivra::channel {

namespace {

// Sending freezes the file fully, while a received file needs only the shrink and write seals,
// which keep its bytes fixed under a read-only mapping.
constexpr unsigned int all_seals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;
constexpr unsigned int needed_seals = F_SEAL_SHRINK | F_SEAL_WRITE;

std::unexpected<std::string> system_failure(std::string_view what) {
    return failure(texts::shared_memory_failed(what, last_error_text()));
}

}  // namespace

Mapping::~Mapping() {
    if (data_ != nullptr) {
        ::munmap(data_, size_);
    }
}

Result<store::UniqueFd> create_memory_file(std::size_t size) {
    store::UniqueFd fd(::memfd_create("nivra-document", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!fd.valid()) {
        return system_failure("create");
    }
    if (::ftruncate(fd.get(), static_cast<off_t>(size)) != 0) {
        return system_failure("size");
    }
    return fd;
}

Result<Mapping> map_for_writing(int fd, std::size_t size) {
    // mmap refuses a zero length, so an empty text gets an empty Mapping.
    if (size == 0) {
        return Mapping();
    }
    void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        return system_failure("map");
    }
    return Mapping(data, size);
}

Status seal(int fd) {
    if (::fcntl(fd, F_ADD_SEALS, all_seals) != 0) {
        return system_failure("seal");
    }
    return {};
}

Result<store::UniqueFd> sealed_copy(std::string_view text) {
    auto fd = create_memory_file(text.size());
    if (!fd) {
        return fd;
    }
    {
        auto mapping = map_for_writing(fd->get(), text.size());
        if (!mapping) {
            return failure(std::move(mapping.error()));
        }
        if (!text.empty()) {
            std::memcpy(mapping->bytes().data(), text.data(), text.size());
        }
    }
    if (auto sealed = seal(fd->get()); !sealed) {
        return failure(std::move(sealed.error()));
    }
    return fd;
}

Result<std::size_t> file_size(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return system_failure("inspect");
    }
    return static_cast<std::size_t>(status.st_size);
}

Result<Mapping> map_sealed(int fd, std::size_t length) {
    const int seals = ::fcntl(fd, F_GET_SEALS);
    // Seals are checked before the size is read, so the size cannot change afterwards; a shorter
    // file would make reads past its end fault.
    if (seals < 0 || (static_cast<unsigned int>(seals) & needed_seals) != needed_seals) {
        return failure(std::string(texts::not_sealed));
    }
    auto size = file_size(fd);
    if (!size) {
        return failure(std::move(size.error()));
    }
    // For example, a length of 100 against a 64-byte file is refused rather than mapped.
    if (length > *size) {
        return failure(texts::length_beyond_buffer(*size));
    }
    if (length == 0) {
        return Mapping();
    }
    void* data = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        return system_failure("map");
    }
    return Mapping(data, length);
}

}  // namespace nivra::channel
