#pragma once

#include <unistd.h>

#include <utility>

namespace nivra::store {

// Owns a file descriptor; closes it on destruction unless `close()` was called.
class UniqueFd {
  public:
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~UniqueFd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

    [[nodiscard]] int get() const { return fd_; }
    [[nodiscard]] bool valid() const { return fd_ >= 0; }

    // Closes now and reports the outcome (0 or -1 with errno set).
    int close() { return ::close(std::exchange(fd_, -1)); }

  private:
    int fd_;
};

}  // namespace nivra::store
