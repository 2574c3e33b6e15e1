#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "common/result.hpp"

namespace nivra {

enum class DevServer { Unavailable, Available };

struct Options {
    bool show_version = false;
    bool show_help = false;
    // Let WebKitWebDriver drive the window. Only accepted when the test
    // harness also set NIVRA_ALLOW_AUTOMATION=1, so no user ends up with a
    // remotely controllable window by a stray flag.
    bool automation = false;
    // Open the development server instead of the embedded page (debug builds).
    bool dev_server = false;
};

inline constexpr const char* automation_variable = "NIVRA_ALLOW_AUTOMATION";
// With --automation only: the folder downloads are saved to without asking.
inline constexpr const char* download_folder_variable = "NIVRA_DOWNLOAD_DIR";
// With --automation only: "1" keeps the window's own alert and confirm
// dialogs (otherwise left to WebDriver), so tests can answer them as a user.
inline constexpr const char* window_dialogs_variable = "NIVRA_WINDOW_DIALOGS";

// With --automation only: "messages" starts the window without the document
// channel's web-process extension, on the routes a page without it takes.
inline constexpr const char* document_channel_variable = "NIVRA_DOCUMENT_CHANNEL";

// What the test harness sets through the environment for an automation run.
struct AutomationEnvironment {
    std::optional<std::string> download_folder;
    bool window_dialogs = false;
    bool without_extension = false;
};

// Reads it with `lookup` (getenv in the program); an ordinary start gets the
// defaults whatever the environment holds, so it always asks the user.
[[nodiscard]] AutomationEnvironment automation_environment(
    const Options& options, const std::function<const char*(const char*)>& lookup);

// `args` excludes the program name.
[[nodiscard]] Result<Options> parse_options(std::span<const char* const> args,
                                            bool automation_permitted, DevServer dev_server);

std::string usage(DevServer dev_server);

}  // namespace nivra
