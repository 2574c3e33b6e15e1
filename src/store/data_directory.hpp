#pragma once

#include <filesystem>

#include "common/result.hpp"

namespace nivra::store {

// The per-user data directory of the application: the XDG user data
// directory ($XDG_DATA_HOME, else ~/.local/share) joined with "app.nivra".
// Only resolves the path; nothing is created.
[[nodiscard]] Result<std::filesystem::path> application_data_directory();

}  // namespace nivra::store
