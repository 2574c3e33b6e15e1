/*
 * Builds a non-streaming chat body from the messages and options, posts it to /api/chat on the
 * local origin under the chat time limit, and reads the assistant's text from the answer.
 * Endpoint, transport and status failures each come back as the user's sentence.
 */
#include "ollama/answer.hpp"
#include "ollama/answer_bodies.hpp"
#include "ollama/endpoint.hpp"
#include "ollama/gateway.hpp"

namespace nivra::ollama {
namespace {

// Used when the options leave the temperature or the token limit unset. With neither set, the
// options are temperature 0.4 and num_predict 900.
constexpr double default_temperature = 0.4;
constexpr std::uint32_t default_token_limit = 900;

nlohmann::json chat_body(std::string_view model, const std::vector<ChatMessage>& messages,
                         const ChatOptions& options) {
    nlohmann::json body = nlohmann::json::object();
    body["model"] = model;
    body["messages"] = nlohmann::json::array();
    for (const auto& message : messages) {
        body["messages"].push_back({{"role", message.role}, {"content", message.content}});
    }
    body["stream"] = false;
    // num_predict carries max_tokens.
    body["options"] = {{"temperature", options.temperature.value_or(default_temperature)},
                       {"num_predict", options.max_tokens.value_or(default_token_limit)}};
    // num_ctx is added only when context_tokens is set; otherwise the key is left out of the
    // options.
    if (options.context_tokens) {
        body["options"]["num_ctx"] = *options.context_tokens;
    }
    if (options.json_schema) {
        // The schema goes in as the "format" member only when one is given.
        body["format"] = *options.json_schema;
    }
    return body;
}

}  // namespace

Result<std::string> Gateway::chat(std::string_view endpoint, std::string_view model,
                                  const std::vector<ChatMessage>& messages,
                                  const ChatOptions& options, std::stop_token cancel) const {
    // The origin is checked first, so an endpoint that is not local fails before any client is
    // created.
    const auto origin = local_origin(endpoint);
    if (!origin) {
        return failure(origin.error());
    }
    // Both the gateway's closing token and this call's cancel token go into the request, so either
    // one ends the transfer.
    const auto answer = fetch_json({.url = *origin + "/api/chat",
                                    .json_body = chat_body(model, messages, options).dump(),
                                    .whole_limit = settings_.chat_limit,
                                    .stop = stop_,
                                    .cancel = std::move(cancel)},
                                   settings_);
    if (!answer) {
        return failure(answer.error());
    }
    return read_chat_answer(answer->status, answer->body, model);
}

}  // namespace nivra::ollama
