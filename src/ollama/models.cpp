/*
 * Lists the installed models by sending GET /api/tags to the local origin under the list time
 * limit and reading the models array from the JSON answer.
 */
#include "ollama/answer.hpp"
#include "ollama/answer_bodies.hpp"
#include "ollama/endpoint.hpp"
#include "ollama/gateway.hpp"

namespace nivra::ollama {

Result<std::vector<InstalledModel>> Gateway::models(std::string_view endpoint,
                                                    std::stop_token cancel) const {
    const auto origin = local_origin(endpoint);
    if (!origin) {
        return failure(origin.error());
    }
    const auto answer = fetch_json({.url = *origin + "/api/tags",
                                    .json_body = std::nullopt,
                                    .whole_limit = settings_.models_limit,
                                    .stop = stop_,
                                    .cancel = std::move(cancel)},
                                   settings_);
    if (!answer) {
        return failure(answer.error());
    }
    // The status is not checked here. Any answer that parses as JSON is read, and one without a
    // models array gives an empty list.
    return read_models(answer->body);
}

}  // namespace nivra::ollama
