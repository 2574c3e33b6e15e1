/*
 * Sends one request through a new HTTP client, gathers the whole body in memory up to the
 * configured byte limit, and parses it as JSON, whatever the status. The size check runs on each
 * chunk, so an oversized answer stops the transfer instead of being read in full.
 */
#include "ollama/answer.hpp"

#include <utility>

#include "ollama/answer_bodies.hpp"

namespace nivra::ollama {
namespace {

// Whole multiples of 1 MiB print in MiB and anything else in bytes: 2097152 gives "2 MiB" and
// 2097153 gives "2097153 bytes".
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
        // The check runs before appending, so the body never exceeds the limit. With a limit of 10
        // and 8 bytes held, a 3-byte chunk stops the read.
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
    // A stop by the reader still returns a successful exchange, so only this flag tells a cut-off
    // answer from a whole one.
    if (too_large) {
        return failure("Ollama request failed: the answer is larger than " +
                       size_text(settings.max_answer_bytes) + ".");
    }
    auto parsed = parse_answer(body);
    if (!parsed) {
        return failure(std::move(parsed.error()));
    }
    return Answer{.status = exchange->status, .body = std::move(*parsed)};
}

}  // namespace nivra::ollama
