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
    connect,    // refused, unresolvable, or the connect limit ran out
    timeout,    // the whole-request limit ran out after connecting
    stopped,    // the host is closing
    cancelled,  // the page stopped this request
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
    // Either one ends the request at once, wherever it stands: `stop` when the
    // host is closing, `cancel` when the page stops this one request.
    std::stop_token stop;
    std::stop_token cancel;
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
    struct MultiDeleter {
        void operator()(void* multi) const;
    };
    using Handle = std::unique_ptr<void, HandleDeleter>;  // the library's easy handle
    // The transfer runs inside a multi handle of its own only so that a stop
    // can wake its wait at once (a multi handle's wakeup is safe from any
    // thread); the easy handle's progress callback comes only once a second
    // while a model is thinking and sends nothing.
    using Multi = std::unique_ptr<void, MultiDeleter>;

    Client(Handle handle, Multi multi) : handle_(std::move(handle)), multi_(std::move(multi)) {}
    Handle handle_;
    Multi multi_;
};

// The user's sentence for a request that got no answer.
[[nodiscard]] std::string unreachable(const TransportFailure& failure);

}  // namespace nivra::ollama::http
