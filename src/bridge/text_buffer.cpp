/*
 * Implements TextBuffer's storage with anonymous private mappings rather than the heap.
 * reserve_more maps a new, larger region, copies the text into it and unmaps the old one; append,
 * assign and grow_by then work within that room. Moves and swap hand the mapping over by pointer,
 * leaving a moved-from buffer empty, and the destructor unmaps whatever capacity is held.
 */
#include "bridge/text_buffer.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace nivra::bridge {

namespace {

constexpr std::size_t page_size = std::size_t{4} << 10U;
constexpr std::size_t huge_page_size = std::size_t{2} << 20U;

std::size_t round_up(std::size_t value, std::size_t step) {
    // Rounds up to a multiple of step: 5000 with a step of 4096 gives 8192.
    return (value + step - 1) / step * step;
}

// A private mapping of `size` bytes. Large ones start on a huge page
// boundary and are advised to use huge pages, where the system allows it.
char* map(std::size_t size) {
    if (size < huge_page_size) {
        void* memory =
            ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) {
            throw std::bad_alloc();
        }
        return static_cast<char*>(memory);
    }
    // Mapping one huge page extra guarantees an aligned start inside the region. The unused head
    // and tail are then unmapped, leaving exactly size bytes starting on a 2 MiB boundary.
    const std::size_t padded = size + huge_page_size;
    void* memory =
        ::mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        throw std::bad_alloc();
    }
    auto* start = static_cast<char*>(memory);
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    const std::size_t head = round_up(address, huge_page_size) - address;
    char* aligned = start + head;
    if (head > 0) {
        ::munmap(start, head);
    }
    ::munmap(aligned + size, padded - head - size);
    // Only advice: without it the buffer works the same, just with more faults.
    (void)::madvise(aligned, size, MADV_HUGEPAGE);
    return aligned;
}

void unmap(char* data, std::size_t capacity) {
    if (data != nullptr) {
        ::munmap(data, capacity);
    }
}

}  // namespace

TextBuffer::TextBuffer(TextBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

TextBuffer& TextBuffer::operator=(TextBuffer&& other) noexcept {
    if (this != &other) {
        unmap(data_, capacity_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

TextBuffer::~TextBuffer() { unmap(data_, capacity_); }

// Clamped to room(), so size_ never passes capacity_.
void TextBuffer::grow_by(std::size_t count) { size_ += std::min(count, room()); }

void TextBuffer::reserve_more(std::size_t count) {
    if (room() >= count) {
        return;
    }
    // Refused before the sum and the quarter's headroom can overflow.
    if (count > SIZE_MAX / 2 - size_) {
        throw std::bad_alloc();
    }
    const std::size_t wanted = size_ + count;
    // A quarter more: the next save of a growing document fits.
    const std::size_t grown = wanted + wanted / 4;
    const std::size_t capacity =
        round_up(grown, grown < huge_page_size ? page_size : huge_page_size);
    char* data = map(capacity);
    if (size_ > 0) {
        std::memcpy(data, data_, size_);
    }
    // The old mapping is released only after the copy; if map throws, data_ and its text are
    // untouched.
    unmap(data_, capacity_);
    data_ = data;
    capacity_ = capacity;
}

void TextBuffer::append(std::string_view text) {
    reserve_more(text.size());
    if (!text.empty()) {
        std::memcpy(end(), text.data(), text.size());
    }
    size_ += text.size();
}

void TextBuffer::assign(std::string_view text) {
    clear();
    append(text);
}

void swap(TextBuffer& first, TextBuffer& second) noexcept {
    std::swap(first.data_, second.data_);
    std::swap(first.size_, second.size_);
    std::swap(first.capacity_, second.capacity_);
}

}  // namespace nivra::bridge
