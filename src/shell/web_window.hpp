#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/bridge.hpp"
#include "bridge/main_loop.hpp"
#include "common/result.hpp"
#include "shell/document_channel_config.hpp"
#include "shell/page_files.hpp"
#include "shell/save_body.hpp"

// The platform's window with its webview. Only the implementation of this
// interface includes the toolkit.
namespace nivra::shell {

enum class Automation { Off, On };

// Who answers the page's alert and confirm questions: the user in a dialog
// over the window, or a WebDriver client through its alert commands.
enum class ScriptDialogs { InWindow, ForWebDriver };

struct WindowConfig {
    // The page the window opens, e.g. "nivra://localhost/".
    std::string start_uri;
    // URI prefixes the view may navigate to; everything else is refused.
    std::vector<std::string> allowed_prefixes;
    // User-script URL patterns of the frames that get the bridge script.
    std::vector<std::string> bridge_patterns;
    std::span<const page::EmbeddedFile> files;
    std::string_view html_policy;
    std::string bridge_script;
    Automation automation = Automation::Off;
    // Automation runs only: downloads go here without asking. An ordinary
    // start always asks with the save dialog.
    std::optional<std::filesystem::path> download_folder;
    ScriptDialogs script_dialogs = ScriptDialogs::InWindow;
    // Answers the save bodies the page posts to its own scheme.
    SaveBodyHandler save_bodies;
    // With it, the web process loads the document channel's extension and
    // the window answers its messages (loads here, saves through
    // `save_bodies`); without it the page keeps to script messages and
    // save bodies posted to the scheme.
    std::optional<DocumentChannelConfig> document_channel;
    // The start-up benchmark only: a script injected into the page at
    // document start, and what receives the text it posts to the message
    // handler `startup_probe_handler`; main thread.
    std::string probe_script;
    std::function<void(std::string report)> on_probe_report;
};

inline constexpr std::string_view startup_probe_handler = "nivraStartupProbe";

// Receives a command message as read from the page; main thread.
using MessageHandler = std::function<void(nlohmann::json message, bridge::Reply reply)>;

class WebWindow {
  public:
    virtual ~WebWindow() = default;
    // Runs a script in the page's top frame; main thread.
    virtual void evaluate(const std::string& script) = 0;
    // Runs the event loop until the window is closed.
    virtual void run() = 0;
};

// The main loop of the windowing toolkit; usable before any window exists.
MainLoop& toolkit_main_loop();

// Starts the toolkit (fails without a display) and opens the window "main".
[[nodiscard]] Result<std::unique_ptr<WebWindow>> open_window(WindowConfig config,
                                                             MessageHandler on_message);

}  // namespace nivra::shell
