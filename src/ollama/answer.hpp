#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "ollama/http_client.hpp"
#include "ollama/settings.hpp"

// What the list and chat commands share: one whole answer, read as JSON.
namespace nivra::ollama {

struct Answer {
    long status = 0;
    nlohmann::json body;
};

// Sends the request and reads the whole body, refusing one beyond the size
// limit, then parses it as JSON whatever the status.
[[nodiscard]] Result<Answer> fetch_json(const http::Request& request,
                                        const GatewaySettings& settings);

}  // namespace nivra::ollama
