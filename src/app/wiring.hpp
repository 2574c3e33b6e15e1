#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>

#include "bridge/host_commands.hpp"
#include "bridge/key_commands.hpp"
#include "bridge/main_loop.hpp"
#include "bridge/save_bodies.hpp"
#include "bridge/save_splice.hpp"
#include "bridge/snapshot_commands.hpp"
#include "common/result.hpp"
#include "shell/save_body.hpp"
#include "store/data_store.hpp"
#include "workers/serial_executor.hpp"

namespace nivra {

// Everything that touches the data file; all of it runs on the store thread.
struct StoreHandlers {
    // Load and clear; saves go through the save bodies (storage_commands).
    StorageHandlers storage;
    // The store's save for the save bodies, and the last saved document they
    // splice into; clearing drops that document.
    bridge::SaveBodies::StoreSave store_save;
    std::shared_ptr<bridge::SavedDocument> saved;
    // Loads the document before the page asks; the page's first load_data is
    // answered with its result (see early_load.hpp).
    std::function<void()> load_early;
    // Snapshots of the data file, on the same thread.
    SnapshotHandlers snapshots;
    // The recovery code and the lost-key start.
    KeyHandlers keys;
};

struct CommandHandlers {
    StoreHandlers store;
    OllamaHandlers ollama;
};

// The storage and key commands and save bodies over one store, whose data
// file lies in `folder` (named to the user when the file is moved aside).
[[nodiscard]] StoreHandlers wire_store(const std::shared_ptr<store::DataStore>& data,
                                       const std::filesystem::path& folder = {});

// The storage commands of the bridge's table, with `save_data` stored through
// `bodies` like every save body: one path for every save. `bodies` must
// outlive the commands.
[[nodiscard]] StorageHandlers storage_commands(const StoreHandlers& store,
                                               bridge::SaveBodies& bodies);

// The start-up hook: resolves the data directory, sets up the store and
// connects the commands to their bodies. Touches nothing on disk. The model
// requests end early once `stop` is requested.
[[nodiscard]] Result<CommandHandlers> wire_commands(std::stop_token stop);

// The window's handler of save bodies: the main thread only hands the body to
// the store thread, and answers when the store thread is done with it.
[[nodiscard]] shell::SaveBodyHandler save_bodies_on_store_thread(bridge::SaveBodies& bodies,
                                                                 SerialExecutor& store_thread,
                                                                 MainLoop& main_loop);

}  // namespace nivra
