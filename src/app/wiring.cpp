#include "app/wiring.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/early_load.hpp"
#include "app/ollama_handlers.hpp"
#include "app/snapshot_handlers.hpp"
#include "bridge/store_thread.hpp"
#include "common/callback_guard.hpp"
#include "store/default_data_store.hpp"

namespace nivra {

StoreHandlers wire_store(const std::shared_ptr<store::DataStore>& data) {
    // The commands share the one store; its lock runs them one at a time.
    auto early = std::make_shared<EarlyLoad>([data] { return data->load(); });
    auto saved = std::make_shared<bridge::SavedDocument>();
    StoreHandlers handlers;
    handlers.storage.load = [early] { return early->load(); };
    handlers.storage.clear = [data, saved, early] {
        saved->forget();
        early->forget();
        return data->clear();
    };
    handlers.store_save = [data, early](std::string_view json) {
        early->forget();
        return data->save(json);
    };
    handlers.snapshots = snapshot_handlers(data, [saved, early] {
        saved->forget();
        early->forget();
    });
    handlers.saved = std::move(saved);
    handlers.load_early = [early] { early->start(); };
    return handlers;
}

StorageHandlers storage_commands(const StoreHandlers& store, bridge::SaveBodies& bodies) {
    StorageHandlers storage = store.storage;
    storage.save = [&bodies](std::string_view json) { return bodies.save_document(json); };
    return storage;
}

Result<CommandHandlers> wire_commands(std::stop_token stop) {
    auto opened = store::open_default_data_store();
    if (!opened) {
        return failure(opened.error());
    }
    return CommandHandlers{wire_store(std::shared_ptr<store::DataStore>(std::move(*opened))),
                           ollama_handlers(std::move(stop))};
}

shell::SaveBodyHandler save_bodies_on_store_thread(bridge::SaveBodies& bodies,
                                                   SerialExecutor& store_thread,
                                                   MainLoop& main_loop) {
    return [&bodies, &store_thread, &main_loop](const shell::SaveBody& request,
                                                shell::SaveAnswer answer) {
        if (request.too_large) {
            answer(bridge::SaveBodies::too_large());
            return;
        }
        // Refused only once the store thread has shut down, after the window.
        (void)bridge::run_on_store_thread(
            store_thread, main_loop,
            [&bodies, request] {
                return guarded(
                    "a save body",
                    [&] { return bodies.receive(request.token, request.command, request.body); },
                    [] { return bridge::SaveBodies::unexpected_failure(); });
            },
            std::move(answer));
    };
}

}  // namespace nivra
