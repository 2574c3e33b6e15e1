/*
 * Validates JSON text in one recursive-descent pass over a string_view and builds no tree. A
 * Scanner keeps a byte position: value dispatches on the first byte to container, string, literal
 * or number, and each of these either advances the position or records the first failure with its
 * byte offset. When children are wanted, only the outermost container (depth 0) appends each
 * member's key and value spans to the caller's vector. scan_children requires the given container
 * kind at the top, validate_json accepts any value, and both allow only white space after it.
 */
#include "bridge/json_spans.hpp"

#include <cstdint>
#include <string>

#include "common/utf8.hpp"

namespace nivra::bridge {

namespace {

// Deeper nesting than any document has; it keeps a hostile text from
// exhausting the stack.
constexpr int max_depth = 512;

class Scanner {
  public:
    explicit Scanner(std::string_view text) : text_(text) {}

    // The outermost value, with its direct children recorded when it is a
    // container of the wanted kind.
    bool outermost(Container kind, std::vector<ChildSpan>& children) {
        // The kind is checked on the first non-space byte, so a text of the wrong kind fails
        // there; for example, Object given '[1]' fails with expected a JSON object at byte 0.
        skip_space();
        const char wanted = kind == Container::Object ? '{' : '[';
        if (at_end() || text_[pos_] != wanted) {
            return fail(kind == Container::Object ? "a JSON object" : "a JSON array");
        }
        // Set before value(0) so that container can record the depth-0 members; on a later failure
        // scan_children discards the partial vector.
        children_ = &children;
        if (!value(0)) {
            return false;
        }
        return end_of_text();
    }

    bool any() {
        skip_space();
        return value(0) && end_of_text();
    }

    [[nodiscard]] std::string error() const { return error_; }

  private:
    bool end_of_text() {
        skip_space();
        // Anything but white space after the value fails; for example, '{} x' fails at byte 3.
        return at_end() || fail("the end of the text");
    }

    [[nodiscard]] bool at_end() const { return pos_ >= text_.size(); }
    [[nodiscard]] unsigned char byte(std::size_t at) const {
        return static_cast<unsigned char>(text_[at]);
    }

    bool fail(std::string_view expected) {
        // Keeps only the first failure, so a caller that fails again on the way out cannot
        // overwrite the exact message.
        if (error_.empty()) {
            error_ = "expected " + std::string(expected) + " at byte " + std::to_string(pos_);
        }
        return false;
    }

    void skip_space() {
        while (!at_end()) {
            const char c = text_[pos_];
            // Only these four bytes count as white space; any other byte ends the skip and then
            // fails wherever a value or delimiter is wanted.
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
                return;
            }
            ++pos_;
        }
    }

    bool value(int depth) {
        if (at_end()) {
            return fail("a value");
        }
        switch (text_[pos_]) {
            case '{':
                return container(depth, '}');
            case '[':
                return container(depth, ']');
            case '"':
                return string();
            case 't':
                return literal("true");
            case 'f':
                return literal("false");
            case 'n':
                return literal("null");
            default:
                return number();
        }
    }

    bool literal(std::string_view word) {
        // substr clamps at the end of the text, so a truncated 'tru' compares unequal and fails
        // instead of reading past the text.
        if (text_.substr(pos_, word.size()) != word) {
            return fail(std::string(word));
        }
        pos_ += word.size();
        return true;
    }

    bool digits() {
        const std::size_t start = pos_;
        while (!at_end() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            ++pos_;
        }
        // Serves the runs that need a digit and also, with its result ignored, the run after a
        // leading 1-9, where one digit is already present.
        return pos_ > start || fail("a digit");
    }

    bool number() {
        if (!at_end() && text_[pos_] == '-') {
            ++pos_;
        }
        if (at_end()) {
            return fail("a value");
        }
        // A leading zero takes no further digits, so '01' scans '0' and then fails at byte 1 with
        // expected the end of the text.
        if (text_[pos_] == '0') {
            ++pos_;
        } else if (text_[pos_] >= '1' && text_[pos_] <= '9') {
            digits();
        } else {
            return fail("a value");
        }
        // The fraction and the exponent each need at least one digit: '1.' and '1e+' fail with
        // expected a digit.
        if (!at_end() && text_[pos_] == '.') {
            ++pos_;
            if (!digits()) {
                return false;
            }
        }
        if (!at_end() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            ++pos_;
            if (!at_end() && (text_[pos_] == '+' || text_[pos_] == '-')) {
                ++pos_;
            }
            return digits();
        }
        return true;
    }

    static bool is_hex(char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    // Escapes are checked for form only: JSON allows a lone surrogate written
    // as \uD800, and the page's serialiser writes one that way.
    bool string() {
        ++pos_;  // the opening quote
        while (true) {
            // The common case: plain ASCII text.
            while (pos_ < text_.size()) {
                const unsigned char c = byte(pos_);
                if (c == '"' || c == '\\' || c < 0x20U || c >= 0x80U) {
                    break;
                }
                ++pos_;
            }
            if (at_end()) {
                return fail("the end of a string");
            }
            const unsigned char c = byte(pos_);
            if (c == '"') {
                ++pos_;
                return true;
            }
            if (c == '\\') {
                if (!escape()) {
                    return false;
                }
            } else if (c < 0x20U) {
                return fail("an escaped control character");
            } else {
                // Non-ASCII characters are measured by utf8_sequence_length, and a length of zero
                // is refused as invalid UTF-8.
                const std::size_t length = utf8_sequence_length(text_, pos_);
                if (length == 0) {
                    return fail("valid UTF-8");
                }
                pos_ += length;
            }
        }
    }

    bool escape() {
        ++pos_;
        if (at_end()) {
            return fail("an escape");
        }
        switch (text_[pos_]) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't':
                ++pos_;
                return true;
            case 'u':
                ++pos_;
                for (int i = 0; i < 4; ++i, ++pos_) {
                    if (at_end() || !is_hex(text_[pos_])) {
                        return fail("four hex digits");
                    }
                }
                return true;
            default:
                return fail("an escape");
        }
    }

    // An object or an array: elements separated by commas up to `close`,
    // each element of an object being a name, a colon and a value.
    bool container(int depth, char close) {
        // Depth counts the containers that enclose this one, so 512 nested arrays pass and the
        // 513th fails before its bracket is consumed.
        if (depth >= max_depth) {
            return fail("less deeply nested values");
        }
        // Only the outermost container records children; nested containers pass null, so their
        // members are not collected.
        auto* children = depth == 0 ? children_ : nullptr;
        const bool object = close == '}';
        ++pos_;
        skip_space();
        // An empty container closes at once, but after a comma a close is not accepted, so '[1,]'
        // fails with expected a value.
        if (!at_end() && text_[pos_] == close) {
            ++pos_;
            return true;
        }
        while (true) {
            skip_space();
            ChildSpan child;
            if (object && !member_name(child.key)) {
                return false;
            }
            // The value span starts after the name, colon and white space that member_name
            // consumed, and it ends right after the value, without trailing space.
            child.value.begin = pos_;
            if (!value(depth + 1)) {
                return false;
            }
            child.value.end = pos_;
            if (children != nullptr) {
                children->push_back(child);
            }
            skip_space();
            if (!at_end() && text_[pos_] == close) {
                ++pos_;
                return true;
            }
            if (at_end() || text_[pos_] != ',') {
                return fail(object ? "',' or '}'" : "',' or ']'");
            }
            ++pos_;
        }
    }

    // Records the name's span, quotes included, then consumes the colon and the white space before
    // the value.
    bool member_name(Span& key) {
        if (at_end() || text_[pos_] != '"') {
            return fail("a member name");
        }
        key.begin = pos_;
        if (!string()) {
            return false;
        }
        key.end = pos_;
        skip_space();
        if (at_end() || text_[pos_] != ':') {
            return fail("':'");
        }
        ++pos_;
        skip_space();
        return true;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::vector<ChildSpan>* children_ = nullptr;
    std::string error_;
};

}  // namespace

Result<std::vector<ChildSpan>> scan_children(std::string_view text, Container kind) {
    std::vector<ChildSpan> children;
    Scanner scanner(text);
    if (!scanner.outermost(kind, children)) {
        return failure(scanner.error());
    }
    return children;
}

Status validate_json(std::string_view text) {
    Scanner scanner(text);
    if (!scanner.any()) {
        return failure(scanner.error());
    }
    return {};
}

}  // namespace nivra::bridge
