#include "bridge/bridge_script.hpp"

#include <array>
#include <cstdint>

#include "common/hex.hpp"
#include "common/random.hpp"

namespace nivra::bridge {

namespace {

// Placeholders: @TOKEN@ (a JSON string) and @HANDLER@.
constexpr std::string_view script_template = R"JS((() => {
  'use strict';
  const token = @TOKEN@;
  const channel = window.webkit.messageHandlers[@HANDLER@];
  const listeners = new Map();
  const host = Object.freeze({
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
    return script;
}

std::string event_delivery_script(std::string_view token, const nlohmann::json& batch) {
    return "window.__nivraHost?.__deliver(" + script_literal(token) + "," + script_literal(batch) +
           ");";
}

}  // namespace nivra::bridge
