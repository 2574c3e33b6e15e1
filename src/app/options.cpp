/*
 * Turns the command line into Options, stopping at the first unknown or forbidden argument. The
 * harness's environment is read only for an automation run. The usage text lists --dev-server
 * exactly when that option is accepted.
 */
#include "app/options.hpp"

#include <string_view>

namespace nivra {

Result<Options> parse_options(std::span<const char* const> args, bool automation_permitted,
                              DevServer dev_server) {
    Options options;
    // Arguments are read in order and may repeat; "--help --bogus" fails on the second one,
    // whatever came before it.
    for (const std::string_view arg : args) {
        if (arg == "--version") {
            options.show_version = true;
        } else if (arg == "--help" || arg == "-h") {
            options.show_help = true;
        } else if (arg == "--automation") {
            if (!automation_permitted) {
                return failure(
                    std::string("--automation is only for Nivra's own test harness (it sets ") +
                    automation_variable + "=1).");
            }
            options.automation = true;
        } else if (arg == "--dev-server" && dev_server == DevServer::Available) {
            options.dev_server = true;
        } else {
            return failure("unknown option " + std::string(arg) + ".");
        }
    }
    return options;
}

AutomationEnvironment automation_environment(
    const Options& options, const std::function<const char*(const char*)>& lookup) {
    AutomationEnvironment environment;
    if (!options.automation) {
        return environment;
    }
    // An unset variable and an empty one both leave download_folder unset.
    if (const char* folder = lookup(download_folder_variable);
        folder != nullptr && *folder != '\0') {
        environment.download_folder = folder;
    }
    const char* dialogs = lookup(window_dialogs_variable);
    // Only the exact values count, "1" for dialogs and "messages" for the channel; anything else,
    // such as "true", keeps the default false.
    environment.window_dialogs = dialogs != nullptr && std::string_view(dialogs) == "1";
    const char* channel = lookup(document_channel_variable);
    environment.without_extension = channel != nullptr && std::string_view(channel) == "messages";
    return environment;
}

std::string usage(DevServer dev_server) {
    std::string text =
        "Usage: nivra [--version] [--help]\n"
        "Starts Nivra, a private, local-first space for self-exploration.\n";
    if (dev_server == DevServer::Available) {
        text += "  --dev-server   show the page from http://127.0.0.1:5173/ (npm run dev)\n";
    }
    return text;
}

}  // namespace nivra
