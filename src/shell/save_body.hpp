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

using SaveBodyHandler = std::function<nlohmann::json(const SaveBody& request)>;

}  // namespace nivra::shell
