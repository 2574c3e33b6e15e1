#pragma once

#include <filesystem>
#include <optional>
#include <string>

// How the document's bytes travel between the store and the page, chosen
// once at start: through shared memory by the web-process extension when it
// is installed beside the program and the window shows the embedded page,
// otherwise as script messages and save bodies posted to the app's scheme.
namespace nivra {

// The extension's library, as built and installed.
inline constexpr const char* extension_library = "libnivra-document-channel.so";

struct DocumentRoute {
    // Set when the extension is used: the folder WebKit loads it from.
    std::optional<std::filesystem::path> extension_directory;
    // One line for the log naming the route and why.
    std::string description;
};

// `program` is the running executable; the extension sits in
// ../lib/nivra/web-extensions from its folder, in the build tree as
// installed. `embedded_page` is false when the window shows the development
// server; `turned_off` when the test harness asked for the other route.
[[nodiscard]] DocumentRoute choose_document_route(const std::filesystem::path& program,
                                                  bool embedded_page, bool turned_off);

}  // namespace nivra
