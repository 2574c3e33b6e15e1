#include "bridge/host_commands.hpp"

#include <cstdint>
#include <utility>

namespace nivra {

namespace {

using bridge::ArgType;
using bridge::Command;
using bridge::Emit;
using bridge::Presence;
using bridge::RunsOn;
using nlohmann::json;

const std::string& text(const json& args, std::string_view name) {
    return args.at(name).get_ref<const std::string&>();
}

Result<json> done(const Status& status) {
    if (!status) {
        return failure(status.error());
    }
    return json(nullptr);
}

}  // namespace

std::vector<Command> host_commands(StorageHandlers storage, OllamaHandlers ollama) {
    std::vector<Command> commands;
    commands.push_back({"load_data",
                        {},
                        RunsOn::StoreThread,
                        [load = std::move(storage.load)](const json&, const Emit&) -> Result<json> {
                            auto document = load();
                            if (!document) {
                                return failure(document.error());
                            }
                            // Moved, not copied: the text may be tens of megabytes.
                            return *document ? json(std::move(**document)) : json(nullptr);
                        }});
    commands.push_back({"save_data",
                        {{"json", ArgType::Text}},
                        RunsOn::StoreThread,
                        [save = std::move(storage.save)](const json& args, const Emit&) {
                            return done(save(text(args, "json")));
                        }});
    commands.push_back(
        {"clear_data",
         {},
         RunsOn::StoreThread,
         [clear = std::move(storage.clear)](const json&, const Emit&) { return done(clear()); }});
    commands.push_back({"ollama_models",
                        {{"endpoint", ArgType::Text}},
                        RunsOn::Worker,
                        [models = std::move(ollama.models)](const json& args, const Emit&) {
                            return models(text(args, "endpoint"));
                        }});
    commands.push_back(
        {"ollama_pull",
         {{"endpoint", ArgType::Text}, {"model", ArgType::Text}},
         RunsOn::Worker,
         [pull = std::move(ollama.pull)](const json& args, const Emit& emit) {
             return done(pull(text(args, "endpoint"), text(args, "model"), [&emit](json progress) {
                 emit(pull_progress_event, std::move(progress));
             }));
         }});
    commands.push_back(
        {"ollama_chat",
         {{"endpoint", ArgType::Text},
          {"model", ArgType::Text},
          {"messages", ArgType::ChatMessages},
          {"options", ArgType::ChatOptions, Presence::Optional}},
         RunsOn::Worker,
         [chat = std::move(ollama.chat)](const json& args, const Emit&) -> Result<json> {
             const json options = args.value("options", json(nullptr));
             auto answer =
                 chat(text(args, "endpoint"), text(args, "model"), args.at("messages"), options);
             if (!answer) {
                 return failure(answer.error());
             }
             return json(std::move(*answer));
         }});
    return commands;
}

std::vector<Command> test_commands() {
    return {
        {"__test_emit",
         {{"count", ArgType::Count}},
         RunsOn::Worker,
         [](const json& args, const Emit& emit) -> Result<json> {
             const auto count = args.at("count").get<std::uint64_t>();
             for (std::uint64_t i = 0; i < count; ++i) {
                 emit(pull_progress_event,
                      {{"model", "test"}, {"status", "step"}, {"completed", i}, {"total", count}});
             }
             return json(count);
         }}};
}

}  // namespace nivra
