/*
 * Tests that `application_data_directory` uses `$XDG_DATA_HOME/app.nivra` when that variable holds
 * an absolute path, and otherwise falls back to `~/.local/share/app.nivra`. `ScopedEnv` sets or
 * unsets the variable for each case and puts the earlier value back afterwards.
 */
#include "store/data_directory.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

namespace nivra::store {
namespace {

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
  public:
    // The old value is copied before the change, since `setenv` may invalidate the pointer
    // `getenv` returned.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    // Copying is deleted so that two objects can never restore the same variable twice.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    // If the variable was unset before, it is unset again rather than left as an empty value.
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(ApplicationDataDirectory, FollowsTheXdgDataHomeOrFallsBackToTheHome) {
    const std::filesystem::path fallback =
        std::filesystem::path(g_get_home_dir()) / ".local/share/app.nivra";
    // A relative path, an empty value and an unset variable all fall back to the home directory.
    const std::pair<const char*, std::filesystem::path> cases[] = {
        {"/data/home", "/data/home/app.nivra"},
        {"relative/data", fallback},  // invalid by the XDG rules, so ignored
        {"", fallback},
        {nullptr, fallback},
    };
    for (const auto& [data_home, expected] : cases) {
        // The trace names the case in failure output, printing "(unset)" for the null case.
        SCOPED_TRACE(data_home == nullptr ? "(unset)" : data_home);
        const ScopedEnv env("XDG_DATA_HOME", data_home);
        EXPECT_EQ(application_data_directory().value(), expected);
    }
}

}  // namespace
}  // namespace nivra::store
