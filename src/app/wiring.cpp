#include "app/wiring.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/ollama_handlers.hpp"
#include "store/default_data_store.hpp"

namespace nivra {

Result<CommandHandlers> wire_commands(std::stop_token stop) {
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
    handlers.ollama = ollama_handlers(std::move(stop));
    return handlers;
}

}  // namespace nivra
