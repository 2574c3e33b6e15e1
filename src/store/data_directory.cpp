#include "store/data_directory.hpp"

#include <glib.h>

#include <cstdlib>

#include "common/identity.hpp"

namespace nivra::store {

Result<std::filesystem::path> application_data_directory() {
    namespace fs = std::filesystem;
    // A relative $XDG_DATA_HOME is invalid and ignored, as the XDG base
    // directory rules say.
    if (const char* data_home = std::getenv("XDG_DATA_HOME");
        data_home != nullptr && fs::path(data_home).is_absolute()) {
        return fs::path(data_home) / identity::identifier;
    }
    // $HOME, else the password database.
    const fs::path home = g_get_home_dir();
    if (!home.is_absolute()) {
        return failure("The user's data directory could not be determined.");
    }
    return home / ".local" / "share" / identity::identifier;
}

}  // namespace nivra::store
