#include "ollama/answer.hpp"
#include "ollama/endpoint.hpp"
#include "ollama/gateway.hpp"

namespace nivra::ollama {

Result<std::vector<InstalledModel>> models(std::string_view endpoint) {
    const auto origin = local_origin(endpoint);
    if (!origin) {
        return failure(origin.error());
    }
    const auto settings = gateway_settings();
    const auto answer = fetch_json({.url = *origin + "/api/tags",
                                    .json_body = std::nullopt,
                                    .whole_limit = settings.models_limit},
                                   settings);
    if (!answer) {
        return failure(answer.error());
    }

    std::vector<InstalledModel> installed;
    const auto list = answer->body.is_object() ? answer->body.find("models") : answer->body.end();
    if (list == answer->body.end() || !list->is_array()) {
        return installed;
    }
    for (const auto& entry : *list) {
        InstalledModel model;
        if (entry.is_object()) {
            if (const auto name = entry.find("name"); name != entry.end() && name->is_string()) {
                model.name = name->get<std::string>();
            }
            if (const auto size = entry.find("size");
                size != entry.end() && size->is_number_unsigned()) {
                model.size = size->get<std::uint64_t>();
            }
        }
        installed.push_back(std::move(model));
    }
    return installed;
}

}  // namespace nivra::ollama
