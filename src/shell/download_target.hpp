#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "common/result.hpp"

// Where a download from the page is written, without the toolkit, so the
// unit tests need no display.
namespace nivra::shell {

// Whether `uri` is a blob: address that one of the app's own pages made,
// i.e. "blob:" followed by one of `page_prefixes` ("nivra://localhost/").
[[nodiscard]] bool is_own_blob(std::string_view uri, std::span<const std::string> page_prefixes);

// The name to save under: the last component of the offered name, or
// "download" when nothing usable is left (empty, "." or "..").
[[nodiscard]] std::string file_name_from(std::string_view offered);

// A download's file while it is written: inside a private folder (mode 0700)
// made beside its destination, so no other user can open it before it is
// complete, and the destination keeps its old content until the new one is
// whole. Dropping it unfinished removes the folder and what is in it.
class StagedDownload {
  public:
    // Makes the private folder next to `destination`; nothing else is touched.
    [[nodiscard]] static Result<StagedDownload> create(std::filesystem::path destination);

    StagedDownload(StagedDownload&& other) noexcept;
    StagedDownload& operator=(StagedDownload&&) = delete;
    StagedDownload(const StagedDownload&) = delete;
    StagedDownload& operator=(const StagedDownload&) = delete;
    ~StagedDownload();

    // Where the webview writes the file.
    [[nodiscard]] const std::filesystem::path& writing_path() const { return writing_; }
    [[nodiscard]] const std::filesystem::path& destination() const { return destination_; }

    // Makes the finished file readable by its owner only (0600), syncs it and
    // moves it over the destination; the private folder goes away either way.
    [[nodiscard]] Status commit();

  private:
    StagedDownload(std::filesystem::path destination, std::filesystem::path folder);
    void discard() noexcept;

    std::filesystem::path destination_;
    std::filesystem::path folder_;  // empty once committed or discarded
    std::filesystem::path writing_;
};

}  // namespace nivra::shell
