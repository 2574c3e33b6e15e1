#pragma once

#include <jsc/jsc.h>

#include <nlohmann/json.hpp>

#include "common/result.hpp"

namespace nivra::bridge {

// Reads a page message {token, command, args} from its script value as the
// JSON value the bridge checks. String arguments (a whole document for
// save_data) are copied out as UTF-8 directly instead of going through JSON
// text; every other value, being small, goes through JSON as before. A
// message that has no JSON form (not an object, a cycle, a BigInt) reads as
// null, which the bridge refuses. Fails only on an argument holding an
// unpaired UTF-16 surrogate: such text has no UTF-8 form and would be cut
// short without a word. Main thread.
[[nodiscard]] Result<nlohmann::json> read_message(JSCValue* message);

}  // namespace nivra::bridge
