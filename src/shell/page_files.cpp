/*
 * Looks up files of the embedded page by request path, names their content type from the file
 * extension and decompresses them from Brotli. resolve tries several spellings of the path before
 * falling back to the entry document; the window's scheme handler then calls decompress and
 * content_type on what it returns.
 */
#include "shell/page_files.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <utility>

#include "common/percent.hpp"

namespace nivra::page {

namespace {

constexpr std::string_view entry_document = "index.html";

// Linear search comparing each entry's path; the first match wins.
std::optional<EmbeddedFile> find(std::span<const EmbeddedFile> files, std::string_view path) {
    const auto it = std::ranges::find(files, path, &EmbeddedFile::path);
    if (it == files.end()) {
        return std::nullopt;
    }
    return *it;
}

// An extension counts only if the last dot follows the last slash: assets/a.js gives js,
// dir.v/readme gives none. Matching is case-sensitive, so A.HTML gives HTML.
std::string_view extension(std::string_view path) {
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return {};
    }
    return path.substr(dot + 1);
}

}  // namespace

std::optional<EmbeddedFile> resolve(std::span<const EmbeddedFile> files,
                                    std::string_view request_path) {
    std::string path = percent_decode(request_path);
    // Leading slashes are removed: /assets/a.js becomes assets/a.js, and / becomes empty, which
    // then means index.html.
    path.erase(0, path.find_first_not_of('/'));
    if (path.empty()) {
        path = entry_document;
    }
    // For the path about: about, about.html, about/index.html, and after these index.html below.
    const std::array candidates{path, path + ".html", path + "/index.html"};
    for (const auto& candidate : candidates) {
        if (auto file = find(files, candidate)) {
            return file;
        }
    }
    return find(files, entry_document);
}

bool is_html(std::string_view path) {
    const auto ext = extension(path);
    return ext == "html" || ext == "htm";
}

// A missing or unknown extension gets application/octet-stream.
std::string_view content_type(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> types{{
        {"html", "text/html; charset=utf-8"},
        {"htm", "text/html; charset=utf-8"},
        {"js", "text/javascript; charset=utf-8"},
        {"mjs", "text/javascript; charset=utf-8"},
        {"css", "text/css; charset=utf-8"},
        {"json", "application/json"},
        {"map", "application/json"},
        {"txt", "text/plain; charset=utf-8"},
        {"svg", "image/svg+xml"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"webp", "image/webp"},
        {"ico", "image/x-icon"},
        {"woff2", "font/woff2"},
        {"woff", "font/woff"},
    }};
    const auto ext = extension(path);
    for (const auto& [known, type] : types) {
        if (ext == known) {
            return type;
        }
    }
    return "application/octet-stream";
}

Result<std::string> decompress(const EmbeddedFile& file) {
    // The buffer has exactly the expected size; Brotli reports failure if the data needs more, and
    // the size check catches data that ends short.
    std::string out(file.size, '\0');
    std::size_t size = out.size();
    const auto status = BrotliDecoderDecompress(file.brotli.size(), file.brotli.data(), &size,
                                                reinterpret_cast<std::uint8_t*>(out.data()));
    if (status != BROTLI_DECODER_RESULT_SUCCESS || size != file.size) {
        return failure("The embedded page file " + std::string(file.path) + " is damaged.");
    }
    return out;
}

}  // namespace nivra::page
