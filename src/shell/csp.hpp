#pragma once

#include <string_view>

// Content security policies of the page.
namespace nivra::csp {

// Sent with every HTML document of the embedded page. Connections go only to
// the page's own origin: commands travel over the webview's script-message
// channel, which no policy governs, so the page can never reach Ollama or any
// other server itself.
inline constexpr std::string_view production =
    "default-src 'self'; base-uri 'self'; connect-src 'self'; font-src 'self'; "
    "frame-ancestors 'none'; img-src 'self' data:; object-src 'none'; script-src 'self'; "
    "style-src 'self' 'unsafe-inline'";

// The policy the development server sends (ui/page/csp.ts holds the same
// text): live reload and direct HTTP to any loopback port for browser mode.
inline constexpr std::string_view development =
    "default-src 'self'; "
    "connect-src 'self' ws://127.0.0.1:5173 ws://localhost:5173 http://127.0.0.1:* "
    "http://localhost:* http://[::1]:*; "
    "font-src 'self'; img-src 'self' data:; object-src 'none'; "
    "script-src 'self' 'unsafe-inline'; style-src 'self' 'unsafe-inline'";

}  // namespace nivra::csp
