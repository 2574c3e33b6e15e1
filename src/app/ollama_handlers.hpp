#pragma once

#include "bridge/host_commands.hpp"

namespace nivra {

// The Ollama commands' bodies: the model gateway behind the bridge's JSON.
[[nodiscard]] OllamaHandlers ollama_handlers();

}  // namespace nivra
