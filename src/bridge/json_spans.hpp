#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "common/result.hpp"

// Where the members of a JSON text's outermost object or array lie, found by
// one validating pass: the whole text must be valid JSON (RFC 8259) in strict
// UTF-8, or nothing is returned. Used to splice saved documents without
// parsing them into a tree.
namespace nivra::bridge {

// Bytes [begin, end) of the scanned text.
struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;

    [[nodiscard]] std::size_t size() const { return end - begin; }
    [[nodiscard]] std::string_view in(std::string_view text) const {
        return text.substr(begin, end - begin);
    }
};

// One member of the outermost container. `key` is the member name as written,
// quotes and escapes included; it is empty for array elements.
struct ChildSpan {
    Span key;
    Span value;
};

enum class Container { Object, Array };

// Validates `text` as one JSON value of the given kind (white space around it
// allowed) and returns the spans of its direct children in order. The failure
// says what is wrong and at which byte.
[[nodiscard]] Result<std::vector<ChildSpan>> scan_children(std::string_view text, Container kind);

// Validates `text` as one JSON value of any kind.
[[nodiscard]] Status validate_json(std::string_view text);

}  // namespace nivra::bridge
