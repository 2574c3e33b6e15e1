/*
 * Asks a local model server to download a model and passes its streamed progress to a callback.
 * pull resolves the endpoint to a local origin, opens an HTTP client bounded by the connect limit,
 * posts a streaming pull request and feeds each body chunk to ProgressLines, which turns complete
 * lines into on_progress calls. The outcome is checked in order: transport failure, then a
 * non-success status, then a failure the stream itself reported.
 */
#include "ollama/endpoint.hpp"
#include "ollama/gateway.hpp"
#include "ollama/http_client.hpp"
#include "ollama/progress_lines.hpp"
#include "ollama/status_text.hpp"

namespace nivra::ollama {

Status Gateway::pull(std::string_view endpoint, std::string_view model,
                     const std::function<void(const PullProgress&)>& on_progress,
                     std::stop_token cancel) const {
    const auto origin = local_origin(endpoint);
    if (!origin) {
        return failure(origin.error());
    }
    auto client = http::Client::create(settings_.connect_limit);
    if (!client) {
        return failure(client.error());
    }

    ProgressLines lines(model, settings_.max_progress_line_bytes, on_progress);
    const nlohmann::json body = {{"model", model}, {"stream", true}};
    const auto exchange = client->send({.url = *origin + "/api/pull",
                                        .json_body = body.dump(),
                                        .whole_limit = std::nullopt,
                                        .stop = stop_,
                                        .cancel = std::move(cancel)},
                                       [&](long status, std::string_view chunk) {
                                           // An error answer's body is never fed to ProgressLines:
                                           // reading stops at its first chunk, and only the status
                                           // is reported below.
                                           if (status < 200 || status > 299) {
                                               return http::Reading::stop;
                                           }
                                           return lines.feed(chunk);
                                       });
    if (!exchange) {
        return failure(http::unreachable(exchange.error()));
    }
    if (exchange->status < 200 || exchange->status > 299) {
        return failure("Ollama could not start the download (" + status_text(exchange->status) +
                       ").");
    }
    // A 2xx exchange can still fail. ProgressLines keeps any failure text it met in the stream,
    // and that text is checked only after the transport and the status succeeded.
    if (const auto& text = lines.failure_text()) {
        return failure(*text);
    }
    return {};
}

}  // namespace nivra::ollama
