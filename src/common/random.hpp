#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <span>

#include "common/result.hpp"
#include "common/system_error.hpp"

namespace nivra {

// Fills `out` from the operating system's random source (getentropy); the
// failure carries the system's description.
[[nodiscard]] inline Status fill_random(std::span<std::uint8_t> out) {
    // getentropy hands out at most 256 bytes per call.
    constexpr std::size_t max_chunk = 256;
    while (!out.empty()) {
        const std::size_t chunk = std::min(out.size(), max_chunk);
        if (getentropy(out.data(), chunk) != 0) {
            return failure(last_error_text());
        }
        out = out.subspan(chunk);
    }
    return {};
}

}  // namespace nivra
