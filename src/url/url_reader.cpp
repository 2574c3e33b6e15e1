/*
 * Reads an absolute URL down to its scheme, host and port. read_url cleans the input, reads the
 * scheme and lower-cases it, then sends file URLs to read_file_url and the rest, after slash
 * handling, to read_authority. read_authority splits off credentials and port and hands the host
 * text to parse_special_host or parse_opaque_host. Any invalid piece makes the whole result
 * nothing. A URL whose non-special scheme is not followed by "//" has no host at all.
 */
#include "url/url_reader.hpp"

#include <array>
#include <utility>

#include "url/url_host.hpp"

namespace nivra::ollama::url {
namespace {

bool is_c0_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }
bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Leading and trailing C0 controls and spaces go; tabs and newlines go everywhere.
std::string clean_input(std::string_view input) {
    // The test reads the unsigned byte, so bytes of 0x80 and above, such as UTF-8 lead bytes, are
    // kept; only 0x00 to 0x20 are trimmed.
    while (!input.empty() && is_c0_or_space(input.front())) {
        input.remove_prefix(1);
    }
    while (!input.empty() && is_c0_or_space(input.back())) {
        input.remove_suffix(1);
    }
    std::string out;
    out.reserve(input.size());
    for (const char c : input) {
        if (c != '\t' && c != '\n' && c != '\r') {
            out.push_back(c);
        }
    }
    return out;
}

// A linear search over five pairs. "file" is special but has no default port, so it yields nothing
// here and is_special checks it by name.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
    static constexpr std::array<std::pair<std::string_view, std::uint16_t>, 5> default_ports{
        {{"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443}, {"ftp", 21}}};
    for (const auto& [name, port] : default_ports) {
        if (name == scheme) {
            return port;
        }
    }
    return std::nullopt;
}

bool is_special(std::string_view scheme) {
    return scheme == "file" || default_port(scheme).has_value();
}

struct Authority {
    std::optional<std::string> host;
    std::optional<std::uint16_t> port;
};

// The authority runs from after the slashes to the first character that ends
// it; of several "@" the last one ends the credentials.
std::optional<Authority> read_authority(std::string_view rest, std::string_view scheme) {
    const bool special = is_special(scheme);
    const auto end = rest.find_first_of(special ? "/\\?#" : "/?#");
    auto authority = rest.substr(0, end);
    // rfind picks the last "@": with "a@b@c" the credentials are "a@b" and the host part is "c".
    const auto at = authority.rfind('@');
    const bool has_credentials = at != std::string_view::npos;
    if (has_credentials) {
        authority.remove_prefix(at + 1);
    }

    std::size_t colon = std::string_view::npos;
    bool inside_brackets = false;
    // The first colon outside brackets splits host from port, so "[::1]:8080" gives host text
    // "[::1]" and port digits "8080".
    for (std::size_t i = 0; i < authority.size(); ++i) {
        if (authority[i] == '[') {
            inside_brackets = true;
        }
        if (authority[i] == ']') {
            inside_brackets = false;
        }
        if (authority[i] == ':' && !inside_brackets) {
            colon = i;
            break;
        }
    }
    const auto host_text = authority.substr(0, colon);
    if (host_text.empty() && (special || has_credentials || colon != std::string_view::npos)) {
        return std::nullopt;
    }

    Authority result;
    if (colon != std::string_view::npos) {
        // The sum is kept in 32 bits and checked after each digit, so it cannot overflow: "65536"
        // fails at its last digit.
        std::uint32_t value = 0;
        const auto digits = authority.substr(colon + 1);
        for (const char c : digits) {
            if (!is_ascii_digit(c)) {
                return std::nullopt;
            }
            value = value * 10 + static_cast<std::uint32_t>(c - '0');
            if (value > 65535) {
                return std::nullopt;
            }
        }
        if (!digits.empty() && default_port(scheme) != value) {
            result.port = static_cast<std::uint16_t>(value);
        }
    }
    if (host_text.empty()) {
        result.host = std::string();
        return result;
    }
    result.host = special ? parse_special_host(host_text) : parse_opaque_host(host_text);
    if (!result.host) {
        return std::nullopt;
    }
    return result;
}

// A file URL names at most a host, never a port; "localhost" means none.
std::optional<UrlParts> read_file_url(std::string_view rest) {
    UrlParts parts{.scheme = "file", .host = std::string(), .port = std::nullopt};
    // Either slash kind counts. With fewer than two slashes, the file URL keeps the empty host.
    const bool two_slashes = rest.size() >= 2 && (rest[0] == '/' || rest[0] == '\\') &&
                             (rest[1] == '/' || rest[1] == '\\');
    if (!two_slashes) {
        return parts;
    }
    rest.remove_prefix(2);
    const auto host_text = rest.substr(0, rest.find_first_of("/\\?#"));
    const bool drive_letter = host_text.size() == 2 && is_ascii_alpha(host_text[0]) &&
                              (host_text[1] == ':' || host_text[1] == '|');
    if (host_text.empty() || drive_letter) {
        return parts;
    }
    auto host = parse_special_host(host_text);
    if (!host) {
        return std::nullopt;
    }
    if (*host != "localhost") {
        parts.host = std::move(*host);
    }
    return parts;
}

}  // namespace

std::optional<UrlParts> read_url(std::string_view raw) {
    const std::string input = clean_input(raw);
    // A scheme must start with an ASCII letter; an input that is empty after cleaning also fails
    // here.
    if (input.empty() || !is_ascii_alpha(input.front())) {
        return std::nullopt;
    }
    std::size_t colon = 1;
    while (colon < input.size() && input[colon] != ':') {
        const char c = input[colon];
        if (!is_ascii_alpha(c) && !is_ascii_digit(c) && c != '+' && c != '-' && c != '.') {
            return std::nullopt;
        }
        ++colon;
    }
    // With no colon there is no scheme, so the input is not an absolute URL.
    if (colon == input.size()) {
        return std::nullopt;
    }

    std::string scheme = input.substr(0, colon);
    for (char& c : scheme) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    std::string_view rest = std::string_view(input).substr(colon + 1);

    if (scheme == "file") {
        return read_file_url(rest);
    }
    if (is_special(scheme)) {
        while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) {
            rest.remove_prefix(1);
        }
    } else if (rest.starts_with("//")) {
        rest.remove_prefix(2);
    } else {
        // A non-special scheme without "//", such as "mailto:x", has neither host nor port.
        return UrlParts{.scheme = std::move(scheme), .host = std::nullopt, .port = std::nullopt};
    }
    auto authority = read_authority(rest, scheme);
    if (!authority) {
        return std::nullopt;
    }
    return UrlParts{
        .scheme = std::move(scheme), .host = std::move(authority->host), .port = authority->port};
}

}  // namespace nivra::ollama::url
