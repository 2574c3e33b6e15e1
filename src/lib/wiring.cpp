#include "lib/wiring.hpp"

#include <memory>
#include <optional>
#include <string>

#include "store/default_data_store.hpp"

namespace nivra {

namespace {

// A stand-in until the Ollama gateway is connected: model commands decline.
constexpr const char* gateway_missing = "This build of Nivra cannot talk to Ollama yet.";

}  // namespace

Result<CommandHandlers> wire_commands() {
    auto opened = store::open_default_data_store();
    if (!opened) {
        return failure(opened.error());
    }
    // The commands share the one store; its lock runs them one at a time.
    std::shared_ptr<store::DataStore> data = std::move(*opened);
    CommandHandlers handlers;
    handlers.storage.load = [data]() { return data->load(); };
    handlers.storage.save = [data](std::string_view json) { return data->save(json); };
    handlers.storage.clear = [data]() { return data->clear(); };
    handlers.ollama.models = [](const std::string&) -> Result<nlohmann::json> {
        return failure(gateway_missing);
    };
    handlers.ollama.pull = [](const std::string&, const std::string&,
                              const PullProgressSink&) -> Status {
        return failure(gateway_missing);
    };
    handlers.ollama.chat = [](const std::string&, const std::string&, const nlohmann::json&,
                              const nlohmann::json&) -> Result<std::string> {
        return failure(gateway_missing);
    };
    return handlers;
}

}  // namespace nivra
