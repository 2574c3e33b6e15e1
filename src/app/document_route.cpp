/*
 * Picks the document route once at start by checking, in order, for an embedded page, the
 * harness's switch and the extension library on disk. The first check that fails yields no
 * directory and a log line saying why.
 */
#include "app/document_route.hpp"

#include <system_error>

namespace nivra {

namespace {

constexpr const char* without = "Nivra: the document travels as bridge messages: ";

}  // namespace

DocumentRoute choose_document_route(const std::filesystem::path& program, bool embedded_page,
                                    bool turned_off) {
    if (!embedded_page) {
        return {std::nullopt,
                std::string(without) + "the development server's page has no document channel."};
    }
    if (turned_off) {
        return {std::nullopt, std::string(without) + "the test harness turned the channel off."};
    }
    // lexically_normal folds the ".." without touching the disk, so /usr/bin/nivra gives
    // /usr/lib/nivra/web-extensions.
    const auto directory =
        (program.parent_path() / ".." / "lib" / "nivra" / "web-extensions").lexically_normal();
    std::error_code error;
    // With the error-code overload, a folder that is missing or cannot be read counts as having no
    // extension instead of throwing.
    if (!std::filesystem::is_regular_file(directory / extension_library, error)) {
        return {std::nullopt, std::string(without) + "there is no web-process extension in " +
                                  directory.string() + "."};
    }
    return {directory,
            "Nivra: the document travels through shared memory (web-process "
            "extension in " +
                directory.string() + ")."};
}

}  // namespace nivra
