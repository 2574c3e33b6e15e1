/*
 * Fills a buffer from getentropy piece by piece and returns the errno text of the first call that
 * fails.
 */
#include "store/random.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace nivra::store {

Status fill_random(std::span<std::uint8_t> out) {
    // getentropy hands out at most 256 bytes per call.
    constexpr std::size_t max_chunk = 256;
    while (!out.empty()) {
        const std::size_t chunk = std::min(out.size(), max_chunk);
        if (getentropy(out.data(), chunk) != 0) {
            return failure(std::error_code(errno, std::system_category()).message());
        }
        // Moves past the bytes just filled; 600 bytes take three calls, of 256, 256 and 88 bytes.
        out = out.subspan(chunk);
    }
    return {};
}

}  // namespace nivra::store
