#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bridge/command.hpp"
#include "common/result.hpp"

namespace nivra {

// The data file's key, for the recovery code and the start whose key was
// lost. The bodies run on the store thread, in order with the storage
// commands. The key crosses the bridge only as 64 hex digits, only to the
// page's recovery view; nothing here logs or keeps it.
struct KeyHandlers {
    // {"state": "no_file" | "opens" | "missing" | "mismatch", "folder": data folder}
    std::function<Result<nlohmann::json>()> state;
    // The stored key as 64 lowercase hex digits.
    std::function<Result<std::string>()> export_key;
    // Stores `key_hex` once it has opened the data file in memory; false
    // when it does not open it (a result, not a failure: nothing changed).
    std::function<Result<bool>(const std::string& key_hex)> recover;
    // Moves a data file no stored key opens aside; answers its new path.
    std::function<Result<std::string>()> move_aside;
};

// `data_key_state`, `data_key_export`, `data_key_recover {key}` (answers
// {"opened": bool}) and `data_file_move_aside` (answers {"path": new path}).
std::vector<bridge::Command> key_commands(KeyHandlers keys);

}  // namespace nivra
