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
// @TOKEN_HEADER@, @COMMAND_HEADER@, @BROKEN_JSON@, @BROKEN_MEMBERS@,
// @CHANNEL_PROPERTY@, @EXPOSE_CHANNEL@.
// `send` hands a save body to the host: through the web-process extension's
// document channel where the page has it (see src/extension), otherwise
// posted to the app's own scheme; only the app's own page has either, since
// a fetch from anywhere else would not be same-origin. Both carry UTF-8,
// where an unpaired surrogate would silently become U+FFFD, so such text is
// refused as the script-message command refuses it. With the channel,
// `load_data` takes the document from shared memory and a string
// `save_data` is sent as a body.
constexpr std::string_view script_template = R"JS((() => {
  'use strict';
  const token = @TOKEN@;
  const channel = window.webkit.messageHandlers[@HANDLER@];
  const listeners = new Map();
  const property = @CHANNEL_PROPERTY@;
  const operations = Object.getOwnPropertyDescriptor(window, property)?.value;
  delete window[property];
  const own = location.origin === @ORIGIN@;
  const shared = own ? operations : undefined;
  const broken = (command) => new Error(command === 'save_data' ? @BROKEN_JSON@ : @BROKEN_MEMBERS@);
  const take = shared && (() => new Promise((resolve, reject) => {
    shared.take(token, (error, text) => (error === null ? resolve(text) : reject(new Error(error))));
  }));
  const hand = shared && ((command, body) => new Promise((resolve, reject) => {
    shared.hand(token, command, body, (error, answer) => {
      if (error !== null) reject(new Error(error));
      else resolve(JSON.parse(answer));
    });
  }));
  const send = (command, body) => {
    if (typeof body !== 'string') return Promise.reject(new TypeError('A save body must be text.'));
    if (!body.isWellFormed()) return Promise.reject(broken(command));
    if (hand) return hand(command, body);
    return fetch(@SAVE_PATH@, {
      method: 'POST',
      headers: { [@TOKEN_HEADER@]: token, [@COMMAND_HEADER@]: command },
      body,
    }).then((response) => response.json());
  };
  const host = Object.freeze({
    ...(own && { send }),
    ...(@EXPOSE_CHANNEL@ && shared && { __channel: Object.freeze({ take: shared.take, hand: shared.hand, token }) }),
    invoke(command, args) {
      if (take && command === 'load_data') return take();
      if (hand && command === 'save_data' && typeof args?.json === 'string' && args.json.isWellFormed()) {
        return hand('save_data', args.json).then((answer) => {
          if (typeof answer?.error === 'string') throw new Error(answer.error);
          return null;
        });
      }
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

std::string page_script(std::string_view token, ChannelForTests channel) {
    std::string script(script_template);
    replace(script, "@TOKEN@", script_literal(token));
    replace(script, "@HANDLER@", script_literal(handler_name));
    replace(script, "@ORIGIN@", script_literal(page_origin));
    replace(script, "@SAVE_PATH@", script_literal(save_body_path));
    replace(script, "@TOKEN_HEADER@", script_literal(token_header));
    replace(script, "@COMMAND_HEADER@", script_literal(command_header));
    replace(script, "@BROKEN_JSON@", script_literal(texts::unpaired_surrogate("json")));
    replace(script, "@BROKEN_MEMBERS@", script_literal(texts::unpaired_surrogate("members")));
    replace(script, "@CHANNEL_PROPERTY@", script_literal(channel_property));
    replace(script, "@EXPOSE_CHANNEL@", channel == ChannelForTests::Exposed ? "true" : "false");
    return script;
}

std::string event_delivery_script(std::string_view token, const nlohmann::json& batch) {
    return "window.__nivraHost?.__deliver(" + script_literal(token) + "," + script_literal(batch) +
           ");";
}

}  // namespace nivra::bridge
