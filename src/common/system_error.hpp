#pragma once

#include <cerrno>
#include <string>
#include <system_error>

namespace nivra {

// The operating system's own description of the last failure.
inline std::string last_error_text() {
    return std::error_code(errno, std::system_category()).message();
}

}  // namespace nivra
