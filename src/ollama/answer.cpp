#include "ollama/answer.hpp"

namespace nivra::ollama {
namespace {

// The JSON reader's description without its internal code and without the
// text it last read, which comes from the server and may be anything.
std::string parse_error_description(const nlohmann::json::parse_error& error) {
    std::string_view text = error.what();
    if (text.starts_with("[json.exception.")) {
        text.remove_prefix(text.find("] ") + 2);
    }
    text = text.substr(0, text.find("; last read:"));
    return std::string(text);
}

std::string size_text(std::size_t bytes) {
    if (bytes % (std::size_t{1} << 20) == 0) {
        return std::to_string(bytes >> 20) + " MiB";
    }
    return std::to_string(bytes) + " bytes";
}

}  // namespace

Result<Answer> fetch_json(const http::Request& request, const GatewaySettings& settings) {
    auto client = http::Client::create(settings.connect_limit);
    if (!client) {
        return failure(client.error());
    }
    std::string body;
    bool too_large = false;
    const auto exchange = client->send(request, [&](long, std::string_view chunk) {
        if (body.size() + chunk.size() > settings.max_answer_bytes) {
            too_large = true;
            return http::Reading::stop;
        }
        body.append(chunk);
        return http::Reading::go_on;
    });
    if (!exchange) {
        return failure(http::unreachable(exchange.error()));
    }
    if (too_large) {
        return failure("Ollama request failed: the answer is larger than " +
                       size_text(settings.max_answer_bytes) + ".");
    }
    try {
        return Answer{.status = exchange->status, .body = nlohmann::json::parse(body)};
    } catch (const nlohmann::json::parse_error& error) {
        return failure("Unexpected answer from Ollama: " + parse_error_description(error));
    }
}

}  // namespace nivra::ollama
