#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>

namespace nivra::shell {

// One save body as the window received it (see save_body_scheme.hpp).
struct SaveBody {
    // Empty when the request did not come from the app's own page.
    std::string_view token;
    std::string_view command;
    std::string_view body;
    // The body went over the limit and was not read to its end.
    bool too_large = false;
};

// Takes the reply to one save body; main thread.
using SaveAnswer = std::function<void(const nlohmann::json& reply)>;

// Answers a save body by calling `answer` exactly once, on the main thread,
// at once or later (once the store thread has saved). The request's views
// stay valid and unchanged until then; the next body waits for the answer.
using SaveBodyHandler = std::function<void(const SaveBody& request, SaveAnswer answer)>;

}  // namespace nivra::shell
