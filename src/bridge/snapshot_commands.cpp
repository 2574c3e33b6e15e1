/*
 * Builds the five snapshot commands, each declaring its text arguments and running on the store
 * thread, and each owning one handler moved out of SnapshotHandlers into its lambda. The lambdas
 * read their arguments with text(), turn returned document text into a JSON string with as_json,
 * and reduce a removal's Status to null on success.
 */
#include "bridge/snapshot_commands.hpp"

#include <utility>

namespace nivra {

namespace {

using bridge::ArgType;
using bridge::Command;
using bridge::Emit;
using bridge::RunsOn;
using nlohmann::json;

std::string_view text(const json& args, std::string_view name) {
    // at throws when the name is absent and get_ref throws when the value is not a string. The
    // view refers into args, so it is only good while args lives.
    return args.at(name).get_ref<const std::string&>();
}

Result<json> as_json(Result<std::string> text) {
    if (!text) {
        return failure(std::move(text.error()));
    }
    // Moved, not copied: a document may be tens of megabytes.
    return json(std::move(*text));
}

}  // namespace

std::vector<Command> snapshot_commands(SnapshotHandlers snapshots) {
    std::vector<Command> commands;
    commands.push_back({"take_snapshot",
                        {{"reason", ArgType::Text}},
                        RunsOn::StoreThread,
                        [take = std::move(snapshots.take)](const json& args, const Emit&) {
                            return take(text(args, "reason"));
                        }});
    commands.push_back(
        {"list_snapshots",
         {},
         RunsOn::StoreThread,
         [list = std::move(snapshots.list)](const json&, const Emit&) { return list(); }});
    commands.push_back({"read_snapshot",
                        {{"name", ArgType::Text}},
                        RunsOn::StoreThread,
                        [read = std::move(snapshots.read)](const json& args, const Emit&) {
                            return as_json(read(text(args, "name")));
                        }});
    commands.push_back({"restore_snapshot",
                        {{"name", ArgType::Text}},
                        RunsOn::StoreThread,
                        [restore = std::move(snapshots.restore)](const json& args, const Emit&) {
                            return as_json(restore(text(args, "name")));
                        }});
    commands.push_back(
        {"delete_snapshot",
         {{"name", ArgType::Text}},
         RunsOn::StoreThread,
         [remove = std::move(snapshots.remove)](const json& args, const Emit&) -> Result<json> {
             // Only a failure is passed on; a successful removal answers null, since it has no
             // value to return.
             if (auto removed = remove(text(args, "name")); !removed) {
                 return failure(std::move(removed.error()));
             }
             return json(nullptr);
         }});
    return commands;
}

}  // namespace nivra
