#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <utility>

#include "common/result.hpp"
#include "store/unique_fd.hpp"

// Memory shared between the host and the web process for the document's
// bytes: anonymous memory files (memfd), never a file on disk. A file is
// sealed before it is handed on, so whoever reads it sees bytes that can no
// longer change, nor shrink under a mapping.
namespace nivra::channel {

// A mapping, unmapped with itself.
class Mapping {
  public:
    Mapping() = default;
    Mapping(void* data, std::size_t size) : data_(data), size_(size) {}
    Mapping(Mapping&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    Mapping& operator=(Mapping&& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        return *this;
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    ~Mapping();

    [[nodiscard]] std::span<char> bytes() const { return {static_cast<char*>(data_), size_}; }
    [[nodiscard]] std::string_view text(std::size_t length) const {
        return {static_cast<const char*>(data_), length};
    }

  private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

// A new memory file of `size` bytes, close-on-exec and open to sealing.
[[nodiscard]] Result<store::UniqueFd> create_memory_file(std::size_t size);

// The whole file mapped for writing, shared with every other mapping of it.
[[nodiscard]] Result<Mapping> map_for_writing(int fd, std::size_t size);

// Forbids every further change of the file's size and contents, and further
// seals. Fails while a writable shared mapping of it exists.
[[nodiscard]] Status seal(int fd);

// A memory file holding `text`, sealed. The host's load answer.
[[nodiscard]] Result<store::UniqueFd> sealed_copy(std::string_view text);

// Maps the first `length` bytes of a sealed memory file for reading, after
// checking that it is sealed against writing and shrinking and holds that
// many bytes. An empty file maps to an empty mapping.
[[nodiscard]] Result<Mapping> map_sealed(int fd, std::size_t length);

// The size of a memory file, or an error.
[[nodiscard]] Result<std::size_t> file_size(int fd);

}  // namespace nivra::channel
