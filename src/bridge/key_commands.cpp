/*
 * Builds the four data-key commands, which all run on the store thread, take at most one text
 * argument and adapt a KeyHandlers function to a JSON answer. The state handler's JSON is answered
 * as it is; the other handlers go through answer, which passes failures on and converts the value.
 */
#include "bridge/key_commands.hpp"

#include <utility>

namespace nivra {

namespace {

using bridge::ArgType;
using bridge::Command;
using bridge::Emit;
using bridge::RunsOn;
using nlohmann::json;

// A handler's value as the command's answer, or its failure unchanged.
template <class T, class ToJson>
Result<json> answer(Result<T> result, const ToJson& to_json) {
    // A failure is moved on with its error unchanged; otherwise the value is moved into to_json,
    // so export_key's hex string, for example, becomes a JSON string.
    if (!result) {
        return failure(std::move(result.error()));
    }
    return to_json(std::move(*result));
}

}  // namespace

std::vector<Command> key_commands(KeyHandlers keys) {
    std::vector<Command> commands;
    commands.push_back(
        {"data_key_state",
         {},
         RunsOn::StoreThread,
         [state = std::move(keys.state)](const json&, const Emit&) { return state(); }});
    commands.push_back({"data_key_export",
                        {},
                        RunsOn::StoreThread,
                        [export_key = std::move(keys.export_key)](const json&, const Emit&) {
                            return answer(export_key(),
                                          [](std::string hex) { return json(std::move(hex)); });
                        }});
    commands.push_back({"data_key_recover",
                        {{"key", ArgType::Text}},
                        RunsOn::StoreThread,
                        [recover = std::move(keys.recover)](const json& args, const Emit&) {
                            // A false from recover answers {"opened": false} as a success, not a
                            // failure.
                            return answer(recover(args.at("key").get_ref<const std::string&>()),
                                          [](bool opened) {
                                              return json{{"opened", opened}};
                                          });
                        }});
    commands.push_back({"data_file_move_aside",
                        {},
                        RunsOn::StoreThread,
                        [move_aside = std::move(keys.move_aside)](const json&, const Emit&) {
                            return answer(move_aside(), [](std::string path) {
                                return json{{"path", std::move(path)}};
                            });
                        }});
    return commands;
}

}  // namespace nivra
