#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Saving what the page offers as a file download.
namespace nivra::shell {

struct DownloadRules {
    // The app's own pages; only blob: addresses that they made are saved.
    std::vector<std::string> page_prefixes;
    // Automation runs only: save here under the offered name without asking.
    std::optional<std::filesystem::path> folder;
};

// Takes charge of every download the context starts; main thread. Downloads
// of anything but the page's own blob: addresses are cancelled. The user
// picks the place in the desktop's save dialog (a cancelled dialog writes
// nothing); the file is written in a private folder beside it and moved there
// owner-only (0600) once whole, because a backup holds private text in the
// clear.
void handle_downloads(WebKitWebContext* context, DownloadRules rules);

}  // namespace nivra::shell
