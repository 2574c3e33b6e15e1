#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace nivra::bridge {

// The name of the webview's script message handler that carries commands.
inline constexpr std::string_view handler_name = "nivra";

// Where the web-process extension puts its document channel for the bridge
// script, which takes it away before any of the page's scripts run.
inline constexpr std::string_view channel_property = "__nivraDocumentChannel";

// Whether the bridge object also carries the channel's raw operations and
// the token as `__channel`: only for a window started for automation, whose
// tests try them with bad input (WebDriver can read anything there anyway).
enum class ChannelForTests { Hidden, Exposed };

// A fresh random token for this launch (hex), from the system's random source.
[[nodiscard]] Result<std::string> random_token();

// The script injected at document start into the app page's top frame. It
// defines the read-only `window.__nivraHost` with `invoke` and `listen`; the
// token lives only in the script's closure.
std::string page_script(std::string_view token, ChannelForTests channel = ChannelForTests::Hidden);

// The call that hands one batch of [name, payload] events to the page.
std::string event_delivery_script(std::string_view token, const nlohmann::json& batch);

}  // namespace nivra::bridge
