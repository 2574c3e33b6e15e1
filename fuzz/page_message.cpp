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

// A change set spliced into a stored document must give a whole JSON object.
nivra::Status check_spliced(std::string_view text) {
    if (!json::accept(text) || !nivra::bridge::validate_json(text) ||
        !json::parse(text).is_object()) {
        std::abort();
    }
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
