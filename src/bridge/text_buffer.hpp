#pragma once

#include <cstddef>
#include <string_view>

namespace nivra::bridge {

// Room for a document-sized text, kept from one save to the next. Memory
// touched for the first time costs a page fault per page, which for a text of
// tens of megabytes can cost more than copying it; so the buffer grows with
// headroom for the next, slightly longer text, never shrinks, and asks for
// huge pages once it is large. Main thread only, like its users.
class TextBuffer {
  public:
    TextBuffer() = default;
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;
    TextBuffer(TextBuffer&& other) noexcept;
    TextBuffer& operator=(TextBuffer&& other) noexcept;
    ~TextBuffer();

    [[nodiscard]] std::string_view view() const { return {data_, size_}; }
    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] std::size_t room() const { return capacity_ - size_; }
    [[nodiscard]] char* end() { return data_ + size_; }

    void clear() { size_ = 0; }
    // Counts `count` bytes the caller wrote at end(); at most room().
    void grow_by(std::size_t count);
    // Makes room for `count` more bytes, keeping the text. Throws
    // std::bad_alloc when the memory cannot be had; the text is then kept.
    void reserve_more(std::size_t count);
    void append(std::string_view text);
    void assign(std::string_view text);

    friend void swap(TextBuffer& first, TextBuffer& second) noexcept;

  private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace nivra::bridge
