/*
 * Reduces a user-entered endpoint to an http origin on a loopback host, refusing anything else
 * with the sentence to show. The text is trimmed of the listed white space and read by the URL
 * reader. Its scheme, host and membership in the loopback list are then checked, and the origin is
 * rebuilt from host and port alone.
 */
#include "ollama/endpoint.hpp"

#include <algorithm>
#include <array>

#include "common/trim.hpp"
#include "url/url_reader.hpp"

namespace nivra::ollama {
namespace {

// Names of this computer, as URLs serialise them.
constexpr std::array<std::string_view, 4> loopback_hosts{"localhost", "127.0.0.1", "0.0.0.0",
                                                         "[::1]"};

// White space as the page's texts define it, trimmed before the URL is read.
constexpr std::array<std::string_view, 25> white_space{
    " ",      "\t",     "\n",     "\v",     "\f",     "\r",     "\u00A0", "\u1680", "\u2000",
    "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009",
    "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000", "\uFEFF"};

}  // namespace

Result<std::string> local_origin(std::string_view endpoint) {
    // Trimming happens before reading, but the invalid-endpoint sentence echoes the untrimmed
    // input.
    const auto url = url::read_url(trim_any_of(endpoint, white_space));
    if (!url) {
        return failure("Invalid Ollama endpoint: \"" + std::string(endpoint) + "\"");
    }
    if (url->scheme != "http") {
        return failure("The Ollama endpoint must use http on this computer.");
    }
    if (!url->host || url->host->empty()) {
        return failure("The Ollama endpoint has no host.");
    }
    // Hosts are compared as exact strings, so the list must hold them in the form the URL reader
    // produces, such as "[::1]" with brackets.
    if (std::ranges::find(loopback_hosts, *url->host) == loopback_hosts.end()) {
        return failure("Nivra only talks to an Ollama server on this computer.");
    }
    // Path, query and fragment are not carried over.
    std::string origin = "http://" + *url->host;
    if (url->port) {
        origin.append(":").append(std::to_string(*url->port));
    }
    return origin;
}

}  // namespace nivra::ollama
