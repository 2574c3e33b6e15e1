#include "ollama/answer.hpp"
#include "ollama/endpoint.hpp"
#include "ollama/gateway.hpp"
#include "ollama/json_member.hpp"

namespace nivra::ollama {

Result<std::vector<InstalledModel>> Gateway::models(std::string_view endpoint) const {
    const auto origin = local_origin(endpoint);
    if (!origin) {
        return failure(origin.error());
    }
    const auto answer = fetch_json({.url = *origin + "/api/tags",
                                    .json_body = std::nullopt,
                                    .whole_limit = settings_.models_limit,
                                    .stop = stop_},
                                   settings_);
    if (!answer) {
        return failure(answer.error());
    }

    std::vector<InstalledModel> installed;
    const auto list = answer->body.find("models");
    if (list == answer->body.end() || !list->is_array()) {
        return installed;
    }
    for (const auto& entry : *list) {
        installed.push_back({.name = string_member(entry, "name").value_or(""),
                             .size = count_member(entry, "size").value_or(0)});
    }
    return installed;
}

}  // namespace nivra::ollama
