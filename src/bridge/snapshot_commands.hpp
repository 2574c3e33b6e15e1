#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/command.hpp"
#include "common/result.hpp"

namespace nivra {

// The snapshot commands' bodies. Like the storage commands they run on the
// store thread, in the order the page called them, so a snapshot taken
// before a save is of the file as the saves before it left it.
struct SnapshotHandlers {
    // The new snapshot's record, or null when there is no data file yet.
    std::function<Result<nlohmann::json>(std::string_view reason)> take;
    // {"snapshots": [records, newest first], "unreadable": [{name, kind}]}
    std::function<Result<nlohmann::json>()> list;
    // A snapshot's document text.
    std::function<Result<std::string>(std::string_view name)> read;
    // The restored document's text.
    std::function<Result<std::string>(std::string_view name)> restore;
    std::function<Status(std::string_view name)> remove;
};

// `take_snapshot {reason}`, `list_snapshots`, `read_snapshot {name}`,
// `restore_snapshot {name}` and `delete_snapshot {name}`.
std::vector<bridge::Command> snapshot_commands(SnapshotHandlers snapshots);

}  // namespace nivra
