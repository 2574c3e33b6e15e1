/*
 * Builds the bridge's Ollama handlers as lambdas that each capture a copy of one gateway, made
 * with default settings and the given stop token. Each handler converts between the bridge's JSON
 * and the gateway's own types and passes the per-request cancel token through.
 */
#include "app/ollama_handlers.hpp"

#include <utility>
#include <vector>

#include "ollama/gateway.hpp"

namespace nivra {

OllamaHandlers ollama_handlers(std::stop_token stop) {
    const ollama::Gateway gateway(ollama::GatewaySettings{}, std::move(stop));
    OllamaHandlers handlers;
    // The installed models become JSON only on success; a gateway failure's error is passed on
    // unchanged as the handler's failure.
    handlers.models = [gateway](const std::string& endpoint,
                                std::stop_token cancel) -> Result<nlohmann::json> {
        auto installed = gateway.models(endpoint, std::move(cancel));
        if (!installed) {
            return failure(installed.error());
        }
        return nlohmann::json(*installed);
    };
    handlers.pull = [gateway](const std::string& endpoint, const std::string& model,
                              const PullProgressSink& on_progress,
                              std::stop_token cancel) -> Status {
        // The progress adapter captures `on_progress` by reference, so it is valid only while this
        // call runs; each pull step is turned into JSON before it reaches the sink.
        return gateway.pull(
            endpoint, model,
            [&on_progress](const ollama::PullProgress& step) { on_progress(nlohmann::json(step)); },
            std::move(cancel));
    };
    handlers.chat = [gateway](const std::string& endpoint, const std::string& model,
                              const nlohmann::json& messages, const nlohmann::json& options,
                              std::stop_token cancel) -> Result<std::string> {
        // Messages and then options are parsed from the page's JSON; the first that does not parse
        // ends the call with its error, and no request reaches the gateway.
        auto chat_messages = ollama::from_json<std::vector<ollama::ChatMessage>>(messages);
        if (!chat_messages) {
            return failure(chat_messages.error());
        }
        auto chat_options = ollama::from_json<ollama::ChatOptions>(options);
        if (!chat_options) {
            return failure(chat_options.error());
        }
        return gateway.chat(endpoint, model, *chat_messages, *chat_options, std::move(cancel));
    };
    // Version, show and running return the gateway's results as they are.
    handlers.version = [gateway](const std::string& endpoint, std::stop_token cancel) {
        return gateway.version(endpoint, std::move(cancel));
    };
    handlers.show = [gateway](const std::string& endpoint, const std::string& model,
                              std::stop_token cancel) {
        return gateway.show(endpoint, model, std::move(cancel));
    };
    handlers.running = [gateway](const std::string& endpoint, std::stop_token cancel) {
        return gateway.running(endpoint, std::move(cancel));
    };
    return handlers;
}

}  // namespace nivra
