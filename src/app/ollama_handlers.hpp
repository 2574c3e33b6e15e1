#pragma once

#include <stop_token>

#include "bridge/host_commands.hpp"

namespace nivra {

// The Ollama commands' bodies: the model gateway behind the bridge's JSON.
// Requests end early once `stop` is requested.
[[nodiscard]] OllamaHandlers ollama_handlers(std::stop_token stop);

}  // namespace nivra
