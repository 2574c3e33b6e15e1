#pragma once

#include <string>
#include <string_view>

#include "common/hex.hpp"

namespace nivra {

// Decodes %XX escapes into bytes; a malformed escape is kept as it is.
[[nodiscard]] inline std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const auto high = hex_digit_value(text[i + 1]);
            const auto low = hex_digit_value(text[i + 2]);
            if (high && low) {
                out += static_cast<char>((*high << 4U) | *low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace nivra
