#pragma once

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "common/result.hpp"

// What the window needs for the document channel (see document_channel.hpp);
// toolkit-free, like the rest of the window's configuration.
namespace nivra::shell {

// Answers a `load_data` for the page's token exactly once, on the main
// thread: the stored text, null, or the failure.
using DocumentLoad =
    std::function<void(std::string token, std::function<void(Result<nlohmann::json>)> answer)>;

struct DocumentChannelConfig {
    // The folder holding the extension library, and what it is started with.
    std::filesystem::path extension_directory;
    std::string token;
    DocumentLoad load;
};

}  // namespace nivra::shell
