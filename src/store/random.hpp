#pragma once

#include <cstdint>
#include <span>

#include "common/result.hpp"

namespace nivra::store {

// Fills `out` from the operating system's random source (getentropy).
[[nodiscard]] Status fill_random(std::span<std::uint8_t> out);

}  // namespace nivra::store
