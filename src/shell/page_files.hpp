#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/result.hpp"

// The page's build output, compiled into the binary Brotli-compressed.
namespace nivra::page {

// Where the window finds the embedded page.
inline constexpr std::string_view scheme = "nivra";
inline constexpr std::string_view origin = "nivra://localhost/";

struct EmbeddedFile {
    std::string_view path;  // relative to the page root, e.g. "assets/index-x.js"
    std::span<const unsigned char> brotli;
    std::size_t size;  // after decompression
};

// The generated table (tools/embed_page), sorted by path.
std::span<const EmbeddedFile> embedded_files();

// The file that answers a request path: the path itself (percent-decoded; the
// empty path means index.html), then with ".html" appended, then followed by
// "/index.html", and finally index.html, so every unknown path yields the
// entry document. Empty only when the table has no index.html.
std::optional<EmbeddedFile> resolve(std::span<const EmbeddedFile> files,
                                    std::string_view request_path);

// The Content-Type header for a file name, with charset for text.
std::string_view content_type(std::string_view path);

bool is_html(std::string_view path);

[[nodiscard]] Result<std::string> decompress(const EmbeddedFile& file);

}  // namespace nivra::page
