#pragma once

#include <span>
#include <string_view>

namespace nivra {

// `text` without any of `characters` (each in its UTF-8 form) at either end.
// Callers pass the white-space set their format defines.
[[nodiscard]] inline std::string_view trim_any_of(std::string_view text,
                                                  std::span<const std::string_view> characters) {
    for (bool trimmed = true; trimmed && !text.empty();) {
        trimmed = false;
        for (const std::string_view character : characters) {
            if (text.starts_with(character)) {
                text.remove_prefix(character.size());
                trimmed = true;
            }
            if (text.ends_with(character)) {
                text.remove_suffix(character.size());
                trimmed = true;
            }
        }
    }
    return text;
}

}  // namespace nivra
