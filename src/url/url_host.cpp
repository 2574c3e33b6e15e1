/*
 * Parses the host part of a URL into its written form, or nothing when it is not a valid host. A
 * special host is percent-decoded, then mapped to ASCII label by label, either by lower-casing or
 * through libidn2, and checked for forbidden code points. If its last label is a number, it is
 * parsed as an IPv4 address and written back as four decimal bytes. Bracketed input on either path
 * goes to inet_pton and is written back in compressed IPv6 form. An opaque host is otherwise only
 * checked for forbidden code points and kept as it is.
 */
#include "url/url_host.hpp"

#include <arpa/inet.h>
#include <idn2.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/hex.hpp"
#include "common/percent.hpp"

namespace nivra::ollama::url {
namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// '%' is not in this list, so an opaque host keeps its percent escapes.
bool is_forbidden_host_code_point(char c) {
    switch (c) {
        case '\0':
        case '\t':
        case '\n':
        case '\r':
        case ' ':
        case '#':
        case '/':
        case ':':
        case '<':
        case '>':
        case '?':
        case '@':
        case '[':
        case '\\':
        case ']':
        case '^':
        case '|':
            return true;
        default:
            return false;
    }
}

bool is_forbidden_domain_code_point(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // A domain also refuses '%', DEL and the C0 controls that the host list lets through.
    return is_forbidden_host_code_point(c) || byte <= 0x1F || c == '%' || byte == 0x7F;
}

// Always returns at least one part: "a..b." gives "a", "", "b" and "".
std::vector<std::string_view> split_on_dots(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto dot = text.find('.', start);
        if (dot == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
}

// One dotted part of an IPv4 address: decimal, octal with a leading 0, or
// hexadecimal with 0x. Values beyond 2^32 only matter as "too large".
std::optional<std::uint64_t> parse_ipv4_number(std::string_view part) {
    if (part.empty()) {
        return std::nullopt;
    }
    int radix = 10;
    // The prefix sets the radix: "0x1A" is hex, "017" is octal, "0" alone is decimal, and "0x"
    // with nothing after it is 0.
    if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
        part.remove_prefix(2);
        radix = 16;
    } else if (part.size() >= 2 && part[0] == '0') {
        part.remove_prefix(1);
        radix = 8;
    }
    if (part.empty()) {
        return 0;
    }
    std::uint64_t value = 0;
    for (const char c : part) {
        int digit = 0;
        // In hex any hex digit counts. Otherwise a digit must be below the radix, so "08" fails as
        // octal.
        if (const auto hex = hex_digit_value(c); radix == 16 && hex) {
            digit = *hex;
        } else if (is_ascii_digit(c) && c - '0' < radix) {
            digit = c - '0';
        } else {
            return std::nullopt;
        }
        value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
        // Capping at 2^32 keeps the next multiply by at most 16 from overflowing, and a capped
        // value is still too large for every caller.
        if (value > 0xFFFFFFFFull) {
            value = 0x100000000ull;  // saturate: already invalid
        }
    }
    return value;
}

// True when the last label, after dropping one trailing empty label, is all decimal digits or
// parses as an IPv4 number. "example.0x10" and "foo.09" both count, and the second then fails in
// parse_ipv4.
bool ends_in_a_number(std::string_view domain) {
    auto parts = split_on_dots(domain);
    if (parts.back().empty()) {
        if (parts.size() == 1) {
            return false;
        }
        parts.pop_back();
    }
    const auto last = parts.back();
    if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) {
        return true;
    }
    return parse_ipv4_number(last).has_value();
}

std::optional<std::string> parse_ipv4(std::string_view domain) {
    auto parts = split_on_dots(domain);
    if (parts.back().empty() && parts.size() > 1) {
        parts.pop_back();
    }
    if (parts.size() > 4) {
        return std::nullopt;
    }
    std::vector<std::uint64_t> numbers;
    for (const auto part : parts) {
        const auto number = parse_ipv4_number(part);
        if (!number) {
            return std::nullopt;
        }
        numbers.push_back(*number);
    }
    // Every part but the last must be one byte. The last part fills the remaining bytes, so with
    // three parts it may be as large as 65535.
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        if (numbers[i] > 255) {
            return std::nullopt;
        }
    }
    // With n parts, the last must be below 256^(5-n): 2^32 for one part and 2^8 for four.
    const auto last_limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
    if (numbers.back() >= last_limit) {
        return std::nullopt;
    }
    // "192.168.1" puts 192 and 168 in the top two bytes and 1 in the low 16 bits, giving
    // 192.168.0.1. "3232235777" alone gives 192.168.1.1.
    std::uint64_t address = numbers.back();
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        address += numbers[i] << (8 * (3 - i));
    }
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        if (!out.empty()) {
            out.push_back('.');
        }
        out += std::to_string((address >> shift) & 0xFF);
    }
    return out;
}

// Compressed form: lower-case hex, the first longest run of two or more zero
// pieces replaced by "::", embedded IPv4 written as hex like every other piece.
std::optional<std::string> parse_ipv6(std::string_view inside) {
    const std::string text(inside);
    std::array<unsigned char, 16> bytes{};
    // inet_pton does all the parsing, embedded IPv4 included; the code after this only re-writes
    // the 16 bytes.
    if (inet_pton(AF_INET6, text.c_str(), bytes.data()) != 1) {
        return std::nullopt;
    }
    std::array<unsigned, 8> pieces{};
    for (std::size_t i = 0; i < 8; ++i) {
        pieces[i] = bytes[2 * i] * 256u + bytes[2 * i + 1];
    }

    std::size_t best_start = 8;
    // Starting at 1 means a run needs at least two zero pieces to be compressed, and the strict
    // comparison keeps the first of equal runs. So 2001:db8:0:0:1:0:0:1 becomes
    // [2001:db8::1:0:0:1].
    std::size_t best_length = 1;
    for (std::size_t i = 0; i < 8;) {
        if (pieces[i] != 0) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < 8 && pieces[end] == 0) {
            ++end;
        }
        if (end - i > best_length) {
            best_start = i;
            best_length = end - i;
        }
        i = end;
    }

    std::string out = "[";
    static constexpr char hex_digits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < 8; ++i) {
        if (i == best_start) {
            // At the start the run needs both colons; elsewhere the previous piece has already
            // written one.
            out += (i == 0) ? "::" : ":";
            i += best_length - 1;
            continue;
        }
        std::string piece;
        // Leading zeros are dropped, and a zero piece is still written as "0".
        for (unsigned value = pieces[i]; value != 0 || piece.empty(); value /= 16) {
            piece.insert(piece.begin(), hex_digits[value % 16]);
        }
        out += piece;
        if (i != 7) {
            out.push_back(':');
        }
    }
    out.push_back(']');
    return out;
}

// "[" IPv6 address "]", as both kinds of host write it.
std::optional<std::string> parse_bracketed_ipv6(std::string_view input) {
    // The caller has already checked the leading '['. Both brackets are cut off before parsing.
    if (input.size() < 2 || !input.ends_with(']')) {
        return std::nullopt;
    }
    return parse_ipv6(input.substr(1, input.size() - 2));
}

struct IdnFree {
    void operator()(char* text) const { idn2_free(text); }
};

// Full stops that IDNA maps to ".", as UTF-8.
constexpr std::array<std::string_view, 3> wide_full_stops{"\u3002", "\uFF0E", "\uFF61"};

std::vector<std::string> split_labels(std::string_view domain) {
    // Starts with one empty label, so an empty domain gives one label and a trailing stop gives a
    // final empty label.
    std::vector<std::string> labels(1);
    for (std::size_t i = 0; i < domain.size();) {
        if (domain[i] == '.') {
            labels.emplace_back();
            ++i;
            continue;
        }
        const auto wide = std::ranges::find_if(wide_full_stops, [&](std::string_view stop) {
            return domain.substr(i).starts_with(stop);
        });
        if (wide != wide_full_stops.end()) {
            labels.emplace_back();
            i += wide->size();
            continue;
        }
        labels.back().push_back(domain[i++]);
    }
    return labels;
}

bool is_ascii(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool starts_with_ace_prefix(std::string_view label) {
    return label.size() >= 4 && ascii_lower(label[0]) == 'x' && ascii_lower(label[1]) == 'n' &&
           label[2] == '-' && label[3] == '-';
}

// Browsers only lower-case an all-ASCII domain, without checking the Punycode
// in it. Otherwise ASCII labels are lower-cased too (hyphens and lengths are
// not checked), and the rest, Punycode labels included, go through the IDNA
// mapping and conversion of libidn2.
std::optional<std::string> domain_to_ascii(std::string_view domain) {
    const bool all_ascii = is_ascii(domain);
    std::string ascii;
    for (const auto& label : split_labels(domain)) {
        if (is_ascii(label) && (all_ascii || !starts_with_ace_prefix(label))) {
            for (const char c : label) {
                ascii.push_back(ascii_lower(c));
            }
        } else {
            char* raw = nullptr;
            // The input is normalized to NFC and mapped nontransitionally. The output is owned by
            // the unique_ptr below, so it is freed on every return, failures included.
            const int rc = idn2_lookup_u8(reinterpret_cast<const uint8_t*>(label.c_str()),
                                          reinterpret_cast<uint8_t**>(&raw),
                                          IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
            const std::unique_ptr<char, IdnFree> owned(raw);
            if (rc != IDN2_OK || raw == nullptr) {
                return std::nullopt;
            }
            ascii += raw;
        }
        // Each label gets a trailing dot, and the last dot is removed after the loop, so empty
        // labels keep their place: "a..b" stays "a..b".
        ascii.push_back('.');
    }
    ascii.pop_back();
    if (ascii.empty()) {
        return std::nullopt;
    }
    // This check runs after conversion, so a forbidden character from either path, including one
    // that appears only after percent-decoding, rejects the host.
    for (const char c : ascii) {
        if (is_forbidden_domain_code_point(c)) {
            return std::nullopt;
        }
    }
    return ascii;
}

}  // namespace

std::optional<std::string> parse_special_host(std::string_view input) {
    if (input.starts_with('[')) {
        return parse_bracketed_ipv6(input);
    }
    if (input.empty()) {
        return std::nullopt;
    }
    // Percent-decoding happens before the ASCII mapping, so escapes are resolved before labels are
    // split and lower-cased.
    auto ascii = domain_to_ascii(percent_decode(input));
    if (!ascii) {
        return std::nullopt;
    }
    if (ends_in_a_number(*ascii)) {
        return parse_ipv4(*ascii);
    }
    return ascii;
}

std::optional<std::string> parse_opaque_host(std::string_view input) {
    if (input.starts_with('[')) {
        return parse_bracketed_ipv6(input);
    }
    // Only forbidden host code points are refused. Case, percent escapes and non-ASCII bytes are
    // kept, and an empty input gives an empty host.
    for (const char c : input) {
        if (is_forbidden_host_code_point(c)) {
            return std::nullopt;
        }
    }
    return std::string(input);
}

}  // namespace nivra::ollama::url
