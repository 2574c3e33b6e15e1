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
    auto saved = std::make_shared<bridge::SavedDocument>();
    handlers.storage.save = [data, saved](std::string_view json) {
        saved->forget();
        return data->save(json);
    };
    handlers.storage.clear = [data, saved]() {
        saved->forget();
        return data->clear();
    };
    handlers.store_save = [data](std::string_view json) { return data->save(json); };
    handlers.saved = std::move(saved);
    handlers.ollama = ollama_handlers(std::move(stop));
    return handlers;
}

}  // namespace nivra
