#pragma once

#include <functional>
#include <memory>

#include "bridge/snapshot_commands.hpp"
#include "store/data_store.hpp"

namespace nivra {

// The snapshot commands' bodies over the one store. `replaced` runs after a
// restore replaced the data file, so whatever remembers the old file (the
// save bodies' base, the early load) lets go of it.
[[nodiscard]] SnapshotHandlers snapshot_handlers(const std::shared_ptr<store::DataStore>& data,
                                                 std::function<void()> replaced);

}  // namespace nivra
