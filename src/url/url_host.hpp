#pragma once

#include <optional>
#include <string>
#include <string_view>

// Host parsing as web browsers do it, reduced to what the endpoint check
// needs: the serialised host, or nothing when the text is not a valid host.
namespace nivra::ollama::url {

// Host of a URL with a special scheme (http, https, ws, wss, ftp, file):
// percent-decoded, mapped to ASCII (IDNA), IPv4 forms such as 127.1 or
// 0x7f.0.0.1 normalised to dotted decimal, IPv6 compressed in brackets.
[[nodiscard]] std::optional<std::string> parse_special_host(std::string_view input);

// Host of a URL with any other scheme: kept as written unless it is IPv6.
[[nodiscard]] std::optional<std::string> parse_opaque_host(std::string_view input);

}  // namespace nivra::ollama::url
