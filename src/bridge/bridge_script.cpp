#include "bridge/bridge_script.hpp"

#include <array>
#include <cstdint>

#include "bridge/bridge_texts.hpp"
#include "bridge/save_bodies.hpp"
#include "common/hex.hpp"
#include "common/random.hpp"

namespace nivra::bridge {

namespace {

// Placeholders (JSON literals): @TOKEN@, @HANDLER@, @ORIGIN@, @SAVE_PATH@,
// @TOKEN_HEADER@, @COMMAND_HEADER@, @BROKEN_JSON@, @BROKEN_MEMBERS@.
// `send` posts a save body to the app's own scheme; only the app's own page
// has it, since a fetch from anywhere else would not be same-origin. A string
// body is sent as UTF-8, where an unpaired surrogate would silently become
// U+FFFD, so such text is refused as the script-message command refuses it.
constexpr std::string_view script_template = R"JS((() => {
  'use strict';
  const token = @TOKEN@;
  const channel = window.webkit.messageHandlers[@HANDLER@];
  const listeners = new Map();
  const send = (command, body) => {
    if (typeof body !== 'string') return Promise.reject(new TypeError('A save body must be text.'));
    if (!body.isWellFormed()) {
      return Promise.reject(new Error(command === 'save_data' ? @BROKEN_JSON@ : @BROKEN_MEMBERS@));
    }
    return fetch(@SAVE_PATH@, {
      method: 'POST',
      headers: { [@TOKEN_HEADER@]: token, [@COMMAND_HEADER@]: command },
      body,
    }).then((response) => response.json());
  };
  const host = Object.freeze({
    ...(location.origin === @ORIGIN@ && { send }),
    invoke(command, args) {
      return channel.postMessage({ token, command, args: args ?? {} });
    },
    listen(event, handler) {
      let set = listeners.get(event);
      if (!set) listeners.set(event, (set = new Set()));
      const entry = (e) => handler(e);
      set.add(entry);
      return () => { set.delete(entry); };
    },
    __deliver(key, batch) {
      if (key !== token) return;
      for (const [event, payload] of batch) {
        for (const handler of [...(listeners.get(event) ?? [])]) {
          try { handler({ event, payload }); } catch (error) { setTimeout(() => { throw error; }); }
        }
      }
    },
  });
  Object.defineProperty(window, '__nivraHost', { value: host, writable: false, configurable: false });
})();
)JS";

void replace(std::string& text, std::string_view placeholder, std::string_view value) {
    const auto at = text.find(placeholder);
    if (at != std::string::npos) {
        text.replace(at, placeholder.size(), value);
    }
}

// JSON written as ASCII is also a valid script literal.
std::string script_literal(const nlohmann::json& value) {
    return value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

}  // namespace

Result<std::string> random_token() {
    std::array<std::uint8_t, 32> bytes{};
    if (auto filled = fill_random(bytes); !filled) {
        return failure("The system's random source failed: " + filled.error());
    }
    return encode_hex(bytes);
}

std::string page_script(std::string_view token) {
    std::string script(script_template);
    replace(script, "@TOKEN@", script_literal(token));
    replace(script, "@HANDLER@", script_literal(handler_name));
    replace(script, "@ORIGIN@", script_literal(page_origin));
    replace(script, "@SAVE_PATH@", script_literal(save_body_path));
    replace(script, "@TOKEN_HEADER@", script_literal(token_header));
    replace(script, "@COMMAND_HEADER@", script_literal(command_header));
    replace(script, "@BROKEN_JSON@", script_literal(texts::unpaired_surrogate("json")));
    replace(script, "@BROKEN_MEMBERS@", script_literal(texts::unpaired_surrogate("members")));
    return script;
}

std::string event_delivery_script(std::string_view token, const nlohmann::json& batch) {
    return "window.__nivraHost?.__deliver(" + script_literal(token) + "," + script_literal(batch) +
           ");";
}

}  // namespace nivra::bridge
