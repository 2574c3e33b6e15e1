#include "channel/channel_rules.hpp"

#include <cmath>

namespace nivra::channel {

LengthCheck check_length(double value, std::size_t limit) {
    if (!std::isfinite(value) || value < 0 || std::floor(value) != value) {
        return LengthCheck::NotWhole;
    }
    // Compared as doubles first: converting a number at or above 2^64 is
    // undefined, and the largest size_t rounds up to 2^64 as a double.
    constexpr double beyond_every_size = 18446744073709551616.0;
    if (value >= beyond_every_size || value > static_cast<double>(limit) ||
        static_cast<std::size_t>(value) > limit) {
        return LengthCheck::BeyondBuffer;
    }
    return LengthCheck::Fits;
}

}  // namespace nivra::channel
