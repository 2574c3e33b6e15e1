#pragma once

#include <string>
#include <string_view>

#include "common/result.hpp"

namespace nivra::ollama {

// The origin ("http://" + host, plus ":" + port unless it is 80) of an
// endpoint on this computer, or the sentence telling the user why the
// endpoint cannot be used. Path, query and fragment are dropped.
[[nodiscard]] Result<std::string> local_origin(std::string_view endpoint);

}  // namespace nivra::ollama
