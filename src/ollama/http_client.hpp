#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>

#include "common/result.hpp"

// The only part of the native side that knows libcurl. One client serves one
// request; nothing is shared between requests or threads.
namespace nivra::ollama::http {

enum class FailureKind : std::uint8_t {
    connect,  // refused, unresolvable, or the connect limit ran out
    timeout,  // the whole-request limit ran out after connecting
    stopped,  // the caller asked the request to stop
    other,
};

struct TransportFailure {
    FailureKind kind = FailureKind::other;
    std::string description;  // the client library's own words
};

// What the body reader tells the client after each chunk.
enum class Reading : std::uint8_t { go_on, stop };

// Receives the status (known before the first chunk) and each chunk of the body.
using BodyReader = std::function<Reading(long status, std::string_view chunk)>;

struct Exchange {
    long status = 0;
};

struct Request {
    std::string url;
    std::optional<std::string> json_body;                  // POST with this body, else GET
    std::optional<std::chrono::milliseconds> whole_limit;  // none: only the connect limit
    std::stop_token stop;  // checked at least once a second while the request runs
};

class Client {
  public:
    // Fails with the client library's reason when it cannot set up a client.
    [[nodiscard]] static Result<Client> create(std::chrono::milliseconds connect_limit);

    // Sends the request and streams the body to `reader`, never through a proxy.
    [[nodiscard]] std::expected<Exchange, TransportFailure> send(const Request& request,
                                                                 const BodyReader& reader);

  private:
    struct HandleDeleter {
        void operator()(void* handle) const;
    };
    using Handle = std::unique_ptr<void, HandleDeleter>;  // the library's easy handle

    explicit Client(Handle handle) : handle_(std::move(handle)) {}
    Handle handle_;
};

// The user's sentence for a request that got no answer.
[[nodiscard]] std::string unreachable(const TransportFailure& failure);

}  // namespace nivra::ollama::http
