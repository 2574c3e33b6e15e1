#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace nivra::store {

// The bytes of `text`, for the cipher and file calls that take raw bytes.
[[nodiscard]] inline std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace nivra::store
