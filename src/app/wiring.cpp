/*
 * Builds the command handlers over one data store. wire_commands opens the default store and finds
 * the data directory; wire_store then wraps the store in closures for loading, clearing, saving,
 * snapshots and the key commands. Those closures share an EarlyLoad, which holds a load started
 * before the page asks, and a SavedDocument. The closures that clear, save, recover or move the
 * data file first call forget on the EarlyLoad; clear and the snapshot callback also drop the
 * saved document. save_bodies_on_store_thread hands each save body to the store thread and passes
 * the answer back through the main loop.
 */
#include "app/wiring.hpp"

#include <openssl/crypto.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/early_load.hpp"
#include "app/ollama_handlers.hpp"
#include "app/snapshot_handlers.hpp"
#include "bridge/store_thread.hpp"
#include "common/callback_guard.hpp"
#include "common/hex.hpp"
#include "store/data_directory.hpp"
#include "store/default_data_store.hpp"
#include "store/key_encoding.hpp"

namespace nivra {

namespace {

// Gives the name reported under "state". The final return is reached only by a value outside the
// four enumerators, which is reported as "no_file".
std::string_view key_state_name(store::EncryptedStore::KeyState state) {
    using enum store::EncryptedStore::KeyState;
    switch (state) {
        case no_file:
            return "no_file";
        case opens:
            return "opens";
        case missing:
            return "missing";
        case mismatch:
            return "mismatch";
    }
    return "no_file";
}

KeyHandlers wire_keys(const std::shared_ptr<store::DataStore>& data,
                      const std::shared_ptr<EarlyLoad>& early,
                      const std::filesystem::path& folder) {
    KeyHandlers keys;
    // Answers with JSON such as {"state": "opens", "folder": "<data directory>"}. A failure of
    // key_state passes through unchanged.
    keys.state = [data, folder]() -> Result<nlohmann::json> {
        auto state = data->key_state();
        if (!state) {
            return failure(std::move(state.error()));
        }
        return nlohmann::json{{"state", key_state_name(*state)}, {"folder", folder.string()}};
    };
    keys.export_key = [data]() -> Result<std::string> {
        auto key = data->stored_key();
        if (!key) {
            return failure(std::move(key.error()));
        }
        std::string hex = encode_hex(*key);
        // Wipes the raw key bytes as soon as the hex copy exists.
        OPENSSL_cleanse(key->data(), key->size());
        return hex;
    };
    keys.recover = [data, early](const std::string& key_hex) -> Result<bool> {
        auto key = store::decode_key(key_hex);
        if (!key) {
            // A failed decode is answered with this fixed text rather than with decode_key's own
            // error.
            return failure("This is not a recovery code.");
        }
        // Drops any early load before the key changes, so the page's next load reads the store as
        // the recovered key leaves it.
        early->forget();
        auto stored = data->recover_key(*key);
        OPENSSL_cleanse(key->data(), key->size());
        return stored;
    };
    keys.move_aside = [data, early]() -> Result<std::string> {
        early->forget();
        // The current time is passed to move_aside, and the path of the moved file is returned as
        // text.
        auto moved = data->move_aside(std::chrono::system_clock::now());
        if (!moved) {
            return failure(std::move(moved.error()));
        }
        return moved->string();
    };
    return keys;
}

}  // namespace

StoreHandlers wire_store(const std::shared_ptr<store::DataStore>& data,
                         const std::filesystem::path& folder) {
    // The commands share the one store; its lock runs them one at a time.
    auto early = std::make_shared<EarlyLoad>([data] { return data->load(); });
    // One SavedDocument is shared by the clear handler, the snapshot callback and handlers.saved,
    // so dropping it in one place drops it for all of them.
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
    // Only starts the load; the page's first load is answered later from its result.
    handlers.load_early = [early] { early->start(); };
    handlers.keys = wire_keys(data, early, folder);
    return handlers;
}

StorageHandlers storage_commands(const StoreHandlers& store, bridge::SaveBodies& bodies) {
    StorageHandlers storage = store.storage;
    // Load and clear are copied from store.storage; only save is replaced, so save_data goes
    // through the same body path as every other save.
    storage.save = [&bodies](std::string_view json) { return bodies.save_document(json); };
    return storage;
}

// The store is opened before the directory is looked up. Either failure returns its error before
// any handler is built.
Result<CommandHandlers> wire_commands(std::stop_token stop) {
    auto opened = store::open_default_data_store();
    if (!opened) {
        return failure(opened.error());
    }
    auto folder = store::application_data_directory();
    if (!folder) {
        return failure(folder.error());
    }
    return CommandHandlers{
        wire_store(std::shared_ptr<store::DataStore>(std::move(*opened)), *folder),
        ollama_handlers(std::move(stop))};
}

shell::SaveBodyHandler save_bodies_on_store_thread(bridge::SaveBodies& bodies,
                                                   SerialExecutor& store_thread,
                                                   MainLoop& main_loop) {
    return [&bodies, &store_thread, &main_loop](const shell::SaveBody& request,
                                                shell::SaveAnswer answer) {
        // A body that is too large is answered at once on the calling thread and never reaches the
        // store thread.
        if (request.too_large) {
            answer(bridge::SaveBodies::too_large());
            return;
        }
        // Refused only once the store thread has shut down, after the window.
        (void)bridge::run_on_store_thread(
            store_thread, main_loop,
            [&bodies, request] {
                // request is captured by copy because the task runs later on the store thread,
                // after the caller's reference may be gone. guarded turns an exception thrown by
                // receive into the unexpected_failure answer.
                return guarded(
                    "a save body",
                    [&] { return bodies.receive(request.token, request.command, request.body); },
                    [] { return bridge::SaveBodies::unexpected_failure(); });
            },
            std::move(answer));
    };
}

}  // namespace nivra
