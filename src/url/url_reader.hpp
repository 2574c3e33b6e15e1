#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nivra::ollama::url {

// The parts of an absolute URL that decide whether it may be used as an
// endpoint. Path, query, fragment and credentials are read past, never kept.
struct UrlParts {
    std::string scheme;                 // lower case
    std::optional<std::string> host;    // serialised; absent when the URL has none
    std::optional<std::uint16_t> port;  // absent when missing or the scheme's default
};

// Reads `input` as an absolute URL the way browsers do (no base URL).
// Nothing when it is not a valid URL.
[[nodiscard]] std::optional<UrlParts> read_url(std::string_view input);

}  // namespace nivra::ollama::url
