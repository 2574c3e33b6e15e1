#pragma once

#include <memory>
#include <stop_token>

#include "bridge/host_commands.hpp"
#include "bridge/save_bodies.hpp"
#include "bridge/save_splice.hpp"
#include "common/result.hpp"

namespace nivra {

struct CommandHandlers {
    StorageHandlers storage;
    OllamaHandlers ollama;
    // The store's save for the save bodies, and the last saved document they
    // splice into; every other storage command drops that document.
    bridge::SaveBodies::StoreSave store_save;
    std::shared_ptr<bridge::SavedDocument> saved;
};

// The start-up hook: resolves the data directory, sets up the store and
// connects the commands to their bodies. Touches nothing on disk. The model
// requests end early once `stop` is requested.
[[nodiscard]] Result<CommandHandlers> wire_commands(std::stop_token stop);

}  // namespace nivra
