// The path of a request to the embedded page, as the webview hands it over.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/page_files.hpp"

namespace {

using nivra::page::EmbeddedFile;

const unsigned char no_data[] = {0};
// Shaped like a real build: hashed assets, nested folders, the entry document.
const EmbeddedFile files[] = {
    {"assets/index-B1FYt-C6.css", no_data, 0},
    {"assets/index-dgKwYSkw.js", no_data, 0},
    {"assets/inter-latin-400-normal-C38fXH4l.woff2", no_data, 0},
    {"favicon.svg", no_data, 0},
    {"guide/index.html", no_data, 0},
    {"index.html", no_data, 0},
    {"licenses/Inter-OFL-1.1.txt", no_data, 0},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view path(reinterpret_cast<const char*>(data), size);
    const auto found = nivra::page::resolve(files, path);
    // Every path yields one of the embedded files (the entry document at
    // worst), never anything else.
    if (!found || std::ranges::none_of(files, [&](const EmbeddedFile& file) {
            return file.path == found->path && file.brotli.data() == found->brotli.data();
        })) {
        std::abort();
    }
    (void)nivra::page::content_type(path);
    (void)nivra::page::is_html(path);
    return 0;
}
