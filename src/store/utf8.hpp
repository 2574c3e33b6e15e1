#pragma once

#include <string_view>

namespace nivra::store {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
[[nodiscard]] bool is_valid_utf8(std::string_view text);

// `text` without the characters of Unicode's White_Space property at either end.
[[nodiscard]] std::string_view trim_unicode_white_space(std::string_view text);

}  // namespace nivra::store
