/*
 * Exercises the download path. is_own_blob decides which blob URIs count as the app's downloads,
 * and file_name_from reduces an offered name to one component. StagedDownload is written into a
 * private folder beside the destination, and commit then moves the finished file into place as
 * owner-only. The tests check the success path, and that a dropped or empty staging leaves the
 * target folder as it was.
 */
#include "shell/download_target.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "../store/temp_dir.hpp"

namespace nivra::shell {
namespace {

using store::testing::read_file;
using store::testing::TempDir;
using store::testing::write_file;
namespace fs = std::filesystem;

// Returns only the permission bits, so 0700 or 0600 compare directly; a failed stat is reported
// and yields 0 from the zeroed struct.
mode_t mode_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777U;
}

// Lists only the names at the top level of folder, which is enough to show that no staging folder
// or partial file remains.
std::vector<fs::path> entries(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        found.push_back(entry.path().filename());
    }
    return found;
}

TEST(DownloadTarget, OnlyBlobsOfTheAppsOwnPagesAreDownloads) {
    const std::vector<std::string> pages = {"nivra://localhost/", "http://127.0.0.1:5173/"};
    // A blob counts only when the lowercase blob: prefix is followed exactly by one of the page
    // origins. A longer host, another port, a null origin, a non-blob scheme and an uppercase
    // prefix are all refused.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"blob:nivra://localhost/4b1e6c1a-8f9e-4c6b-9d0e-2a8f4c1b7e55", true},
        {"blob:http://127.0.0.1:5173/4b1e6c1a", true},
        {"nivra://localhost/index.html", false},
        {"blob:nivra://localhost.example/4b1e", false},
        {"blob:http://127.0.0.1:11434/4b1e", false},
        {"blob:null/4b1e", false},
        {"data:application/json,{}", false},
        {"BLOB:nivra://localhost/4b1e", false},
        {"", false},
    };
    for (const auto& [uri, expected] : cases) {
        EXPECT_EQ(is_own_blob(uri, pages), expected) << uri;
    }
}

TEST(DownloadTarget, SavesUnderTheLastComponentOfTheOfferedName) {
    // Only the last path component survives, so ../ and absolute paths cannot leave the chosen
    // folder. An empty, dot, dot-dot or folder-only name falls back to download.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"nivra-backup-2026-03-07.json", "nivra-backup-2026-03-07.json"},
        {"Экспорт заметок.md", "Экспорт заметок.md"},
        {"../../.bashrc", ".bashrc"},
        {"/etc/passwd", "passwd"},
        {"folder/", "download"},
        {"..", "download"},
        {".", "download"},
        {"", "download"},
    };
    for (const auto& [offered, name] : cases) {
        EXPECT_EQ(file_name_from(offered), name) << offered;
    }
}

TEST(DownloadTarget, WritesInAPrivateFolderAndMovesTheWholeFileInOwnerOnly) {
    const TempDir dir;
    const auto destination = dir.path() / "nivra-backup-2026-03-07.json";
    write_file(destination, "the previous backup");
    auto staged = StagedDownload::create(destination);
    ASSERT_TRUE(staged) << staged.error();

    const auto folder = staged->writing_path().parent_path();
    EXPECT_EQ(folder.parent_path(), dir.path());
    // The staging folder sits beside the destination and only its owner may enter it, while the
    // file inside already carries the destination's name.
    EXPECT_EQ(mode_of(folder), 0700U);
    EXPECT_EQ(staged->writing_path().filename(), destination.filename());
    // As the webview writes it: with the ordinary umask.
    write_file(staged->writing_path(), "{\n  \"format\": \"nivra-backup\"\n}");
    // Until commit, the previous file at the destination is untouched.
    EXPECT_EQ(read_file(destination), "the previous backup");

    ASSERT_TRUE(staged->commit());
    EXPECT_EQ(read_file(destination), "{\n  \"format\": \"nivra-backup\"\n}");
    // The committed file is owner-only even though it was staged with the ordinary umask, and
    // afterwards the staging folder is gone.
    EXPECT_EQ(mode_of(destination), 0600U);
    EXPECT_EQ(entries(dir.path()), std::vector<fs::path>{destination.filename()});
}

TEST(DownloadTarget, AnUnfinishedDownloadLeavesNothingBehind) {
    const TempDir dir;
    const auto destination = dir.path() / "nivra-export.md";
    write_file(destination, "kept");
    {
        auto staged = StagedDownload::create(destination);
        ASSERT_TRUE(staged);
        write_file(staged->writing_path(), "half of it");
        // Dropped: cancelled or failed.
    }
    // Destroying an uncommitted StagedDownload removes the staged file and its folder, and leaves
    // the existing file as it was.
    EXPECT_EQ(entries(dir.path()), std::vector<fs::path>{destination.filename()});
    EXPECT_EQ(read_file(destination), "kept");

    // A finish without any file written (the webview gave up) is a failure too.
    auto empty = StagedDownload::create(dir.path() / "new.md");
    ASSERT_TRUE(empty);
    const auto saved = empty->commit();
    ASSERT_FALSE(saved);
    // rfind at position 0 checks only that the error starts with this prefix; the rest comes from
    // the system error.
    EXPECT_EQ(saved.error().rfind("The downloaded file could not be opened: ", 0), 0U)
        << saved.error();
    EXPECT_EQ(entries(dir.path()), std::vector<fs::path>{destination.filename()});
}

TEST(DownloadTarget, AFolderThatCannotBeWrittenIsRefusedBeforeAnythingStarts) {
    const TempDir dir;
    const auto missing = StagedDownload::create(dir.path() / "gone" / "backup.json");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "The folder " + (dir.path() / "gone").string() +
                                   " cannot be written to: No such file or directory.");
    // A path that ends in a separator has no file name, so create refuses it as well.
    EXPECT_FALSE(StagedDownload::create(dir.path() / ""));
}

}  // namespace
}  // namespace nivra::shell
