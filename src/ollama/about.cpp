/*
 * Gateway's small informational queries. Version, show and running each fetch one JSON answer
 * through the shared about helper. That helper checks the endpoint's local origin, applies its own
 * answer size cap and reads the answer.
 */
#include "ollama/answer.hpp"
#include "ollama/answer_bodies.hpp"
#include "ollama/endpoint.hpp"
#include "ollama/gateway.hpp"

namespace nivra::ollama {

Result<nlohmann::json> Gateway::about(std::string_view endpoint, std::string_view path,
                                      std::optional<std::string> json_body,
                                      std::stop_token cancel) const {
    const auto origin = local_origin(endpoint);
    if (!origin) {
        return failure(origin.error());
    }
    // A copy of the settings with only the answer cap replaced, so these answers are held to
    // max_about_answer_bytes while every other setting stays the gateway's own.
    GatewaySettings limits = settings_;
    limits.max_answer_bytes = settings_.max_about_answer_bytes;
    // Passes both the gateway's own stop_ and the caller's cancel token to the fetch.
    auto answer = fetch_json({.url = *origin + std::string(path),
                              .json_body = std::move(json_body),
                              .whole_limit = settings_.models_limit,
                              .stop = stop_,
                              .cancel = std::move(cancel)},
                             limits);
    if (!answer) {
        return failure(answer.error());
    }
    return read_about_answer(answer->status, std::move(answer->body));
}

Result<nlohmann::json> Gateway::version(std::string_view endpoint, std::stop_token cancel) const {
    return about(endpoint, "/api/version", std::nullopt, std::move(cancel));
}

Result<nlohmann::json> Gateway::show(std::string_view endpoint, std::string_view model,
                                     std::stop_token cancel) const {
    // The JSON library quotes and escapes the model name, so any name yields a well-formed body.
    const nlohmann::json body = {{"model", model}};
    return about(endpoint, "/api/show", body.dump(), std::move(cancel));
}

Result<nlohmann::json> Gateway::running(std::string_view endpoint, std::stop_token cancel) const {
    return about(endpoint, "/api/ps", std::nullopt, std::move(cancel));
}

}  // namespace nivra::ollama
