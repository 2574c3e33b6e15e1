/*
 * Checks how requested page paths map to embedded files, how file names get content types, and how
 * embedded Brotli data is unpacked. Every table entry has zero-length data, because resolve looks
 * only at paths.
 */
#include "shell/page_files.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/percent.hpp"
#include "support/brotli_pack.hpp"

namespace nivra::page {
namespace {

const unsigned char no_data[] = {0};
const std::vector<EmbeddedFile> table{
    {"assets/index-dgKwYSkw.js", no_data, 0},
    {"assets/index-B1FYt-C6.css", no_data, 0},
    {"docs.html", no_data, 0},
    {"guide/index.html", no_data, 0},
    {"index.html", no_data, 0},
    {"with space.txt", no_data, 0},
};

TEST(PageResolve, FollowsTheCandidateOrder) {
    // The percent-decoded path is tried as is, then with .html, then with /index.html. So /docs
    // finds docs.html, and /guide finds guide/index.html.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/", "index.html"},
        {"", "index.html"},
        {"/index.html", "index.html"},
        {"/assets/index-dgKwYSkw.js", "assets/index-dgKwYSkw.js"},
        {"/docs", "docs.html"},
        {"/guide", "guide/index.html"},
        {"/with%20space.txt", "with space.txt"},
        {"/%61ssets/index-B1FYt-C6.css", "assets/index-B1FYt-C6.css"},
        // Everything that is not embedded yields the entry document.
        {"/sessions/3", "index.html"},
        {"/assets/missing.js", "index.html"},
        {"/../etc/passwd", "index.html"},
        {"/%zz", "index.html"},
        {"/%", "index.html"},
        {"/docs.html/", "index.html"},
    };
    for (const auto& [request, expected] : cases) {
        const auto file = resolve(table, request);
        ASSERT_TRUE(file) << request;
        EXPECT_EQ(file->path, expected) << request;
    }
}

TEST(PageResolve, IsEmptyWithoutEntryDocument) {
    const std::vector<EmbeddedFile> bare{{"app.js", no_data, 0}};
    // With no index.html there is no fallback, so an unmatched request gives nothing, while an
    // exact match still resolves.
    EXPECT_FALSE(resolve(bare, "/"));
    EXPECT_EQ(resolve(bare, "/app.js")->path, "app.js");
}

TEST(PageFiles, PercentDecodingKeepsMalformedEscapes) {
    // Hex digits of either case decode, and a % without two hex digits after it is kept as
    // written.
    EXPECT_EQ(percent_decode("a%2Fb%c3%A9"), "a/b\xc3\xa9");
    EXPECT_EQ(percent_decode("100%"), "100%");
    EXPECT_EQ(percent_decode("%4"), "%4");
    EXPECT_EQ(percent_decode("%g1x"), "%g1x");
}

TEST(PageFiles, ContentTypes) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"index.html", "text/html; charset=utf-8"},
        {"assets/index-dgKwYSkw.js", "text/javascript; charset=utf-8"},
        {"assets/index-B1FYt-C6.css", "text/css; charset=utf-8"},
        {"icon.svg", "image/svg+xml"},
        {"font.woff2", "font/woff2"},
        {"manifest.json", "application/json"},
        {"archive.v1/README", "application/octet-stream"},
        {"blob", "application/octet-stream"},
    };
    for (const auto& [path, type] : cases) {
        EXPECT_EQ(content_type(path), type) << path;
    }
    EXPECT_TRUE(is_html("guide/index.html"));
    // is_html looks at the extension, not at a folder named html.
    EXPECT_FALSE(is_html("html/app.js"));
}

TEST(PageFiles, DecompressesAndRejectsDamagedData) {
    const std::string html = "<!doctype html><title>Nivra</title>" + std::string(5000, 'x');
    const auto packed = brotli_pack(html);
    // decompress takes the path, the packed bytes and the expected unpacked size.
    EXPECT_EQ(decompress({"index.html", packed, html.size()}).value(), html);

    auto damaged = packed;
    // Cutting off half the stream is reported as damage. An expected size one byte too large is
    // refused as well, so the size must match exactly.
    damaged.resize(damaged.size() / 2);
    const auto cut = decompress({"index.html", damaged, html.size()});
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error(), "The embedded page file index.html is damaged.");
    EXPECT_FALSE(decompress({"index.html", packed, html.size() + 1}));
}

}  // namespace
}  // namespace nivra::page
