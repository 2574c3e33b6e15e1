/*
 * Builds the command handlers. It first resolves the per-user data directory, and if none can be
 * found the whole wiring fails with that sentence. The storage commands then share one in-memory
 * document, and every model command answers with the same failure sentence.
 */
#include "lib/wiring.hpp"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "lib/identity.hpp"

namespace nivra {

namespace {

// Stand-ins until the encrypted store and the Ollama gateway are connected:
// the document lives in memory for the run, and model commands decline.
struct MemoryDocument {
    std::optional<std::string> text;
};

constexpr const char* gateway_missing = "This build of Nivra cannot talk to Ollama yet.";

// XDG_DATA_HOME wins only when it is an absolute path. An empty or relative value falls through to
// HOME, giving HOME/.local/share/ followed by the identifier.
Result<std::filesystem::path> data_directory() {
    const char* data_home = std::getenv("XDG_DATA_HOME");
    if (data_home != nullptr && *data_home == '/') {
        return std::filesystem::path(data_home) / identity::identifier;
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home == '/') {
        return std::filesystem::path(home) / ".local/share" / identity::identifier;
    }
    return failure(
        "The user's data directory cannot be found: neither XDG_DATA_HOME nor HOME is set.");
}

}  // namespace

Result<CommandHandlers> wire_commands() {
    auto directory = data_directory();
    if (!directory) {
        return failure(directory.error());
    }
    // Held by a shared_ptr so the three storage lambdas each copy one pointer and see the same
    // text. Load answers nullopt until the first save, and again after clear.
    auto document = std::make_shared<MemoryDocument>();
    CommandHandlers handlers;
    handlers.storage.load = [document]() -> Result<std::optional<std::string>> {
        return document->text;
    };
    handlers.storage.save = [document](std::string_view json) -> Status {
        // Copies the bytes, because the string_view points into the caller's memory.
        document->text = std::string(json);
        return {};
    };
    handlers.storage.clear = [document]() -> Status {
        document->text.reset();
        return {};
    };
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
