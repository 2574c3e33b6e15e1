#pragma once

#include <stop_token>

#include "bridge/host_commands.hpp"
#include "common/result.hpp"

namespace nivra {

struct CommandHandlers {
    StorageHandlers storage;
    OllamaHandlers ollama;
};

// The start-up hook: resolves the data directory, sets up the store and
// connects the commands to their bodies. Touches nothing on disk. The model
// requests end early once `stop` is requested.
[[nodiscard]] Result<CommandHandlers> wire_commands(std::stop_token stop);

}  // namespace nivra
