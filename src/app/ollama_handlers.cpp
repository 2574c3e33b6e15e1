#include "app/ollama_handlers.hpp"

#include <utility>
#include <vector>

#include "ollama/gateway.hpp"

namespace nivra {

OllamaHandlers ollama_handlers(std::stop_token stop) {
    const ollama::Gateway gateway(ollama::GatewaySettings{}, std::move(stop));
    OllamaHandlers handlers;
    handlers.models = [gateway](const std::string& endpoint) -> Result<nlohmann::json> {
        auto installed = gateway.models(endpoint);
        if (!installed) {
            return failure(installed.error());
        }
        return nlohmann::json(*installed);
    };
    handlers.pull = [gateway](const std::string& endpoint, const std::string& model,
                              const PullProgressSink& on_progress) -> Status {
        return gateway.pull(endpoint, model, [&on_progress](const ollama::PullProgress& step) {
            on_progress(nlohmann::json(step));
        });
    };
    handlers.chat = [gateway](const std::string& endpoint, const std::string& model,
                              const nlohmann::json& messages,
                              const nlohmann::json& options) -> Result<std::string> {
        auto chat_messages = ollama::from_json<std::vector<ollama::ChatMessage>>(messages);
        if (!chat_messages) {
            return failure(chat_messages.error());
        }
        auto chat_options = ollama::from_json<ollama::ChatOptions>(options);
        if (!chat_options) {
            return failure(chat_options.error());
        }
        return gateway.chat(endpoint, model, *chat_messages, *chat_options);
    };
    return handlers;
}

}  // namespace nivra
