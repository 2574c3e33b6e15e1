#pragma once

#include <string>

namespace nivra::ollama {

// An HTTP status as users read it: "404 Not Found", or the bare number when
// the status has no standard reason phrase.
[[nodiscard]] std::string status_text(long status);

}  // namespace nivra::ollama
