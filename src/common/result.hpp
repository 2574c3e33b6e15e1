#pragma once

#include <expected>
#include <string>
#include <utility>

namespace nivra {

// Every native operation that can fail returns its value or a complete,
// user-facing English sentence. Nothing else crosses the command bridge.
template <class T>
using Result = std::expected<T, std::string>;

// An operation that succeeds with no value.
using Status = Result<void>;

inline std::unexpected<std::string> failure(std::string message) {
    return std::unexpected<std::string>(std::move(message));
}

}  // namespace nivra
