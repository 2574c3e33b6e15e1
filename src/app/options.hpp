#pragma once

#include <span>
#include <string>

#include "common/result.hpp"

namespace nivra {

enum class DevServer { Unavailable, Available };

struct Options {
    bool show_version = false;
    bool show_help = false;
    // Let WebKitWebDriver drive the window. Only accepted when the test
    // harness also set NIVRA_ALLOW_AUTOMATION=1, so no user ends up with a
    // remotely controllable window by a stray flag.
    bool automation = false;
    // Open the development server instead of the embedded page (debug builds).
    bool dev_server = false;
};

inline constexpr const char* automation_variable = "NIVRA_ALLOW_AUTOMATION";

// `args` excludes the program name.
[[nodiscard]] Result<Options> parse_options(std::span<const char* const> args,
                                            bool automation_permitted, DevServer dev_server);

std::string usage(DevServer dev_server);

}  // namespace nivra
