// The Ollama endpoint the page names, read as a URL and checked to be local.
#include "ollama/endpoint.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "url/url_host.hpp"
#include "url/url_reader.hpp"

namespace url = nivra::ollama::url;

namespace {
constexpr std::array<std::string_view, 4> loopback{"localhost", "127.0.0.1", "0.0.0.0", "[::1]"};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)url::read_url(text);
    (void)url::parse_special_host(text);
    (void)url::parse_opaque_host(text);

    const auto origin = nivra::ollama::local_origin(text);
    if (origin) {
        // An origin the check let through names this computer over http and
        // reads back as itself.
        const auto again = nivra::ollama::local_origin(*origin);
        const auto parts = url::read_url(*origin);
        if (!again || *again != *origin || !parts || parts->scheme != "http" || !parts->host ||
            std::ranges::find(loopback, *parts->host) == loopback.end()) {
            std::abort();
        }
    }
    return 0;
}
