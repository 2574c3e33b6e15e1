#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace nivra::store::testing {

// The document a crash-test saver writes in its n-th save: small JSON whose
// size varies from save to save, up to about 200 KB, so kills land in the
// middle of writes as well as between them.
inline std::string numbered_document(std::uint64_t n) {
    const std::size_t padding = (n * 7919U) % 200000U;
    return "{\"n\":" + std::to_string(n) + ",\"pad\":\"" + std::string(padding, 'p') + "\"}";
}

// The n of a document written by `numbered_document`, if it is exactly one.
inline std::optional<std::uint64_t> numbered_document_index(const std::string& text) {
    constexpr std::string_view prefix = "{\"n\":";
    if (!text.starts_with(prefix)) {
        return std::nullopt;
    }
    const std::uint64_t n = std::stoull(text.substr(prefix.size()));
    if (text != numbered_document(n)) {
        return std::nullopt;
    }
    return n;
}

}  // namespace nivra::store::testing
