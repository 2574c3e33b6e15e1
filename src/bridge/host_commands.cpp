/*
 * Builds the bridge's command table, each entry naming its typed arguments, the thread it runs on
 * (store thread, worker or main thread) and a body that adapts an injected storage or Ollama
 * handler to a JSON answer. Handler failures pass on as command failures, and handlers that return
 * only a Status answer null. Worker bodies receive the request's stop token. ollama_cancel has no
 * body and is served on the main thread. A separate list holds a test command that emits a chosen
 * number of progress events.
 */
#include "bridge/host_commands.hpp"

#include <cstdint>
#include <functional>
#include <utility>

namespace nivra {

namespace {

using bridge::ArgType;
using bridge::Argument;
using bridge::Command;
using bridge::Emit;
using bridge::Presence;
using bridge::request_id_argument;
using bridge::RunsOn;
using bridge::StoppableBody;
using bridge::StopsRequest;
using nlohmann::json;

// at throws when the member is absent and get_ref throws when it is not a string; the reference
// lives only as long as args.
const std::string& text(const json& args, std::string_view name) {
    return args.at(name).get_ref<const std::string&>();
}

// Turns a Status into an answer: its error as the command's failure, or JSON null on success.
Result<json> done(const Status& status) {
    if (!status) {
        return failure(status.error());
    }
    return json(nullptr);
}

// Optional here, but every model command lists it, so ollama_cancel can find any of them by the
// page's id.
const Argument request_id{request_id_argument, ArgType::RequestId, Presence::Optional};

using EndpointHandler = std::function<Result<json>(const std::string& endpoint, std::stop_token)>;

// A model command that needs only the endpoint and answers what its handler does.
Command endpoint_command(std::string name, EndpointHandler handler) {
    // The Emit is ignored because these commands report only their final answer; the stop token
    // goes straight to the handler.
    return {std::move(name),
            {{"endpoint", ArgType::Text}, request_id},
            RunsOn::Worker,
            StoppableBody([handler = std::move(handler)](const json& args, const Emit&,
                                                         std::stop_token stop) {
                return handler(text(args, "endpoint"), std::move(stop));
            })};
}

}  // namespace

std::vector<Command> host_commands(StorageHandlers storage, OllamaHandlers ollama) {
    std::vector<Command> commands;
    commands.push_back({"load_data",
                        {},
                        RunsOn::StoreThread,
                        [load = std::move(storage.load)](const json&, const Emit&) -> Result<json> {
                            // Three outcomes: a failure is passed on, an empty optional (nothing
                            // stored) answers null, and a stored text answers as a JSON string.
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
                            // The text reaches save as a view into args, without a copy.
                            return done(save(text(args, "json")));
                        }});
    commands.push_back(
        {"clear_data",
         {},
         RunsOn::StoreThread,
         [clear = std::move(storage.clear)](const json&, const Emit&) { return done(clear()); }});
    commands.push_back(endpoint_command("ollama_models", std::move(ollama.models)));
    commands.push_back(
        {"ollama_pull",
         {{"endpoint", ArgType::Text}, {"model", ArgType::Text}, request_id},
         RunsOn::Worker,
         StoppableBody([pull = std::move(ollama.pull)](const json& args, const Emit& emit,
                                                       std::stop_token stop) {
             // The page tells its downloads' events apart by the request's id.
             const json id = args.value(request_id_argument, json(nullptr));
             // The progress lambda holds emit and id by reference, and both live until pull
             // returns.
             return done(pull(
                 text(args, "endpoint"), text(args, "model"),
                 [&emit, &id](json progress) {
                     // Without an id, the record is emitted exactly as the handler produced it.
                     if (!id.is_null()) {
                         progress[request_id_argument] = id;
                     }
                     emit(pull_progress_event, std::move(progress));
                 },
                 std::move(stop)));
         })});
    commands.push_back(
        {"ollama_chat",
         {{"endpoint", ArgType::Text},
          {"model", ArgType::Text},
          {"messages", ArgType::ChatMessages},
          {"options", ArgType::ChatOptions, Presence::Optional},
          request_id},
         RunsOn::Worker,
         StoppableBody([chat = std::move(ollama.chat)](const json& args, const Emit&,
                                                       std::stop_token stop) -> Result<json> {
             // Absent options reach the handler as JSON null instead of being left out of the
             // call.
             const json options = args.value("options", json(nullptr));
             auto answer = chat(text(args, "endpoint"), text(args, "model"), args.at("messages"),
                                options, std::move(stop));
             if (!answer) {
                 return failure(answer.error());
             }
             // The reply text is answered as a JSON string.
             return json(std::move(*answer));
         })});
    commands.push_back(endpoint_command("ollama_version", std::move(ollama.version)));
    commands.push_back({"ollama_show",
                        {{"endpoint", ArgType::Text}, {"model", ArgType::Text}, request_id},
                        RunsOn::Worker,
                        StoppableBody([show = std::move(ollama.show)](const json& args, const Emit&,
                                                                      std::stop_token stop) {
                            return show(text(args, "endpoint"), text(args, "model"),
                                        std::move(stop));
                        })});
    commands.push_back(endpoint_command("ollama_ps", std::move(ollama.running)));
    // StopsRequest marks this entry for the bridge to stop the running request with this id;
    // unlike the model commands, its request_id is required.
    commands.push_back({"ollama_cancel",
                        {{request_id_argument, ArgType::RequestId}},
                        RunsOn::MainThread,
                        StopsRequest{}});
    return commands;
}

std::vector<Command> test_commands() {
    return {
        {"__test_emit",
         {{"count", ArgType::Count}},
         RunsOn::Worker,
         [](const json& args, const Emit& emit) -> Result<json> {
             // A count of 0 emits nothing and answers 0; otherwise the records carry completed
             // values from 0 to count-1, each with total count.
             const auto count = args.at("count").get<std::uint64_t>();
             for (std::uint64_t i = 0; i < count; ++i) {
                 emit(pull_progress_event,
                      {{"model", "test"}, {"status", "step"}, {"completed", i}, {"total", count}});
             }
             return json(count);
         }}};
}

}  // namespace nivra
