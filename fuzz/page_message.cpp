// What the page sends the host: script messages {token, command, args}, read
// from the script engine's values and served by the bridge's command table,
// and save bodies posted to the app's own scheme.
#include <jsc/jsc.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>

#include "bridge/bridge.hpp"
#include "bridge/host_commands.hpp"
#include "bridge/json_spans.hpp"
#include "bridge/save_bodies.hpp"
#include "bridge/script_message.hpp"
#include "common/glib_ptr.hpp"
#include "common/hex.hpp"
#include "ollama/records.hpp"
#include "store/utf8.hpp"

namespace {

using nlohmann::json;

constexpr std::string_view token = "fuzz-token";

// Posted work runs at once: every command below runs on the calling thread.
class InlineLoop final : public nivra::MainLoop {
  public:
    void post(std::function<void()> task) override { task(); }
};

// Whatever reaches the store must load again: the store refuses to load a
// text that is not UTF-8.
nivra::Status check_stored(std::string_view text) {
    if (!nivra::store::is_valid_utf8(text)) {
        std::abort();
    }
    return {};
}

bool is_surrogate(unsigned unit) { return unit >= 0xD800U && unit <= 0xDFFFU; }
bool is_high_surrogate(unsigned unit) { return unit >= 0xD800U && unit <= 0xDBFFU; }
bool is_low_surrogate(unsigned unit) { return unit >= 0xDC00U && unit <= 0xDFFFU; }

// The code unit of a \uXXXX escape at `at`, if one stands there.
std::optional<unsigned> escape_at(std::string_view text, std::size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') {
        return std::nullopt;
    }
    unsigned unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const auto digit = nivra::hex_digit_value(text[i]);
        if (!digit) {
            return std::nullopt;
        }
        unit = unit * 16 + *digit;
    }
    return unit;
}

// `text` with every escape of an unpaired surrogate written as \uFFFD. The
// page's serialiser writes unpaired surrogates as such escapes and the
// scanner keeps them; the JSON library refuses them. Apart from that one
// rule, the two must agree on what is JSON.
std::string lone_surrogates_replaced(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] != '\\') {
            out += text[at++];
            continue;
        }
        const auto unit = escape_at(text, at);
        if (!unit || !is_surrogate(*unit)) {
            out.append(text.substr(at, 2));  // any other escape, kept whole
            at += 2;
            continue;
        }
        const auto next = escape_at(text, at + 6);
        if (is_high_surrogate(*unit) && next && is_low_surrogate(*next)) {
            out.append(text.substr(at, 12));
            at += 12;
            continue;
        }
        out += "\\uFFFD";
        at += 6;
    }
    return out;
}

// How the JSON library reads a text.
enum class LibraryReading { Accepts, Refuses, NumberOutOfRange };

LibraryReading library_reading(const std::string& text) {
    try {
        // Parsing with exceptions either throws or gives a value.
        return json::parse(text).is_discarded() ? LibraryReading::Refuses : LibraryReading::Accepts;
    } catch (const json::out_of_range&) {
        return LibraryReading::NumberOutOfRange;
    } catch (const json::parse_error&) {
        return LibraryReading::Refuses;
    }
}

// The scanner accepts what the JSON library accepts, up to unpaired
// surrogates (kept by the scanner), numbers beyond a double's range (which
// JSON allows and the library refuses) and the scanner's nesting limit.
void check_agreement(std::string_view text) {
    const auto scanned = nivra::bridge::validate_json(text);
    switch (library_reading(lone_surrogates_replaced(text))) {
        case LibraryReading::Accepts:
            if (!scanned && scanned.error().find("less deeply nested") == std::string::npos) {
                std::abort();
            }
            break;
        case LibraryReading::Refuses:
            if (scanned) {
                std::abort();
            }
            break;
        case LibraryReading::NumberOutOfRange:
            break;
    }
}

// A change set spliced into a stored document must give a whole JSON object.
nivra::Status check_spliced(std::string_view text) {
    if (!nivra::bridge::scan_children(text, nivra::bridge::Container::Object)) {
        std::abort();
    }
    check_agreement(text);
    return check_stored(text);
}

nivra::StorageHandlers storage() {
    return {.load = [] { return nivra::Result<std::optional<std::string>>(std::nullopt); },
            .save = check_stored,
            .clear = [] { return nivra::Status(); }};
}

// The model commands read their records as the app's do, and go no further.
nivra::OllamaHandlers ollama() {
    const auto about = [](const std::string&, std::stop_token) {
        return nivra::Result<json>(json::object());
    };
    return {.models = [](const std::string&,
                         std::stop_token) { return nivra::Result<json>(json::array()); },
            .pull = [](const std::string&, const std::string&, const nivra::PullProgressSink&,
                       std::stop_token) { return nivra::Status(); },
            .chat = [](const std::string&, const std::string&, const json& messages,
                       const json& options, std::stop_token) -> nivra::Result<std::string> {
                auto read =
                    nivra::ollama::from_json<std::vector<nivra::ollama::ChatMessage>>(messages);
                if (!read) {
                    return nivra::failure(read.error());
                }
                auto read_options = nivra::ollama::from_json<nivra::ollama::ChatOptions>(options);
                if (!read_options) {
                    return nivra::failure(read_options.error());
                }
                return std::string("fine");
            },
            .version = about,
            .show = [](const std::string&, const std::string&,
                       std::stop_token) { return nivra::Result<json>(json::object()); },
            .running = about};
}

struct Host {
    InlineLoop loop;
    nivra::ThreadPool pool{1};
    nivra::SerialExecutor store_thread;
    nivra::EventChannel events{loop, [](const json&) {}};
    nivra::bridge::Bridge bridge;
    nivra::GObjectPtr<JSCContext> context{jsc_context_new()};

    Host() : bridge(std::string(token), commands(), loop, pool, store_thread, events) {}

    static std::vector<nivra::bridge::Command> commands() {
        auto table = nivra::host_commands(storage(), ollama());
        for (auto& command : table) {
            command.runs_on = nivra::bridge::RunsOn::MainThread;
        }
        return table;
    }
};

Host& host() {
    static Host* const instance = new Host();  // lives as long as the process
    return *instance;
}

// The message as the page's script would hold it: its JSON text read by the
// script engine, so strings may hold anything a script string can.
void script_message(std::string_view text) {
    const std::string terminated(text);
    const nivra::GObjectPtr<JSCValue> value(
        jsc_value_new_from_json(host().context.get(), terminated.c_str()));
    jsc_context_clear_exception(host().context.get());
    if (!value) {
        return;
    }
    auto message = nivra::bridge::read_message(value.get());
    if (!message) {
        return;
    }
    bool answered = false;
    host().bridge.receive(std::move(*message),
                          [&](const nivra::Result<json>&) { answered = true; });
    if (!answered) {
        std::abort();  // every call gets its answer
    }
}

// Bodies separated by a 0x1E byte: the first is sent as a whole document, the
// rest as change sets against what was stored before them.
void save_bodies(std::string_view text) {
    const char* command = "save_data";
    nivra::bridge::SaveBodies bodies(
        std::string(token),
        [&](std::string_view stored) {
            return command == std::string_view("save_data") ? check_stored(stored)
                                                            : check_spliced(stored);
        },
        std::make_shared<nivra::bridge::SavedDocument>());
    while (true) {
        const auto end = text.find('\x1e');
        check_agreement(text.substr(0, end));
        (void)bodies.receive(token, command, text.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
        command = "save_changes";
    }
}

}  // namespace

// The first byte picks the way in: even for a script message, odd for save bodies.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        script_message(rest);
    } else {
        save_bodies(rest);
    }
    return 0;
}
