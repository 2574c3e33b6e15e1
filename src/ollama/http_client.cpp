#include "ollama/http_client.hpp"

#include <curl/curl.h>

#include <array>
#include <mutex>
#include <optional>
#include <stop_token>

#include "common/callback_guard.hpp"

namespace nivra::ollama::http {
namespace {

struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Everything the write callback needs; exceptions never cross into libcurl.
struct Transfer {
    CURL* handle;
    const BodyReader& reader;
    bool stopped_by_reader = false;
    bool reader_failed = false;
};

size_t write_body(char* data, size_t size, size_t count, void* user) noexcept {
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    long status = 0;
    curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
    return guarded(
        "reading an answer from Ollama",
        [&]() -> size_t {
            if (transfer.reader(status, std::string_view(data, bytes)) == Reading::go_on) {
                return bytes;
            }
            transfer.stopped_by_reader = true;
            return CURL_WRITEFUNC_ERROR;
        },
        [&]() -> size_t {
            transfer.reader_failed = true;
            return CURL_WRITEFUNC_ERROR;
        });
}

// At the end of the headers of the final response the reader sees the status
// with an empty chunk, so it can stop before a body that may never come.
size_t read_header(char* data, size_t size, size_t count, void* user) noexcept {
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    const std::string_view line(data, bytes);
    if (line != "\r\n" && line != "\n") {
        return bytes;
    }
    long status = 0;
    curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200) {
        return bytes;  // an interim response; the real one follows
    }
    return write_body(data, 0, 0, user) == 0 ? bytes : CURL_WRITEFUNC_ERROR;
}

// Which of the request's stop tokens has fired, the closing host first.
std::optional<FailureKind> stop_kind(const Request& request) {
    if (request.stop.stop_requested()) {
        return FailureKind::stopped;
    }
    if (request.cancel.stop_requested()) {
        return FailureKind::cancelled;
    }
    return std::nullopt;
}

struct Ending {
    CURLcode code = CURLE_OK;
    std::optional<FailureKind> stopped;  // set when a stop token ended the transfer
};

// Runs the easy handle's transfer inside `multi` until it ends or a stop token
// fires. A stop wakes the wait at once, and taking an unfinished transfer out
// of the multi handle closes its connection, so the server sees the client go.
Ending run(CURLM* multi, CURL* easy, const Request& request) {
    if (const CURLMcode added = curl_multi_add_handle(multi, easy); added != CURLM_OK) {
        return {.code = CURLE_FAILED_INIT, .stopped = std::nullopt};
    }
    const auto wake = [multi]() noexcept { curl_multi_wakeup(multi); };
    const std::stop_callback wake_on_stop(request.stop, wake);
    const std::stop_callback wake_on_cancel(request.cancel, wake);
    Ending ending;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            ending.code = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        if (const CURLMsg* message = curl_multi_info_read(multi, &queued);
            message != nullptr && message->msg == CURLMSG_DONE) {
            ending.code = message->data.result;
            break;
        }
        if (ending.stopped = stop_kind(request); ending.stopped) {
            ending.code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        // The timeout only bounds the wait; time limits are the easy handle's.
        constexpr int longest_wait_ms = 1000;
        if (curl_multi_poll(multi, nullptr, 0, longest_wait_ms, nullptr) != CURLM_OK) {
            ending.code = CURLE_FAILED_INIT;
            break;
        }
    }
    curl_multi_remove_handle(multi, easy);
    return ending;
}

CURLcode global_init() {
    static std::once_flag once;
    static CURLcode result = CURLE_OK;
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
    return result;
}

// Sets options one after another and keeps the first failure.
class Options {
  public:
    explicit Options(CURL* handle) : handle_(handle) {}

    template <class Value>
    Options& set(CURLoption option, Value value) {
        if (code_ == CURLE_OK) {
            code_ = curl_easy_setopt(handle_, option, value);
        }
        return *this;
    }
    [[nodiscard]] CURLcode code() const { return code_; }

  private:
    CURL* handle_;
    CURLcode code_ = CURLE_OK;
};

}  // namespace

void Client::HandleDeleter::operator()(void* handle) const { curl_easy_cleanup(handle); }

void Client::MultiDeleter::operator()(void* multi) const { curl_multi_cleanup(multi); }

Result<Client> Client::create(std::chrono::milliseconds connect_limit) {
    if (const auto code = global_init(); code != CURLE_OK) {
        return failure(curl_easy_strerror(code));
    }
    Handle handle(curl_easy_init());
    if (!handle) {
        return failure("The HTTP client could not be created.");
    }
    Options options(handle.get());
    options
        .set(CURLOPT_NOSIGNAL, 1L)
        // An empty proxy name turns proxies off, whatever the environment says.
        .set(CURLOPT_PROXY, "")
        .set(CURLOPT_NOPROXY, "*")
        .set(CURLOPT_PROTOCOLS_STR, "http")
        .set(CURLOPT_FOLLOWLOCATION, 0L)
        .set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1))
        .set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect_limit.count()));
    if (options.code() != CURLE_OK) {
        return failure(curl_easy_strerror(options.code()));
    }
    Multi multi(curl_multi_init());
    if (!multi) {
        return failure("The HTTP client could not be created.");
    }
    return Client(std::move(handle), std::move(multi));
}

std::expected<Exchange, TransportFailure> Client::send(const Request& request,
                                                       const BodyReader& reader) {
    CURL* curl = handle_.get();
    Transfer transfer{.handle = curl, .reader = reader};
    if (const auto kind = stop_kind(request)) {
        return std::unexpected(TransportFailure{*kind, "stopped"});
    }
    std::array<char, CURL_ERROR_SIZE> error_text{};
    std::unique_ptr<curl_slist, HeaderListDeleter> headers;
    if (request.json_body) {
        headers.reset(curl_slist_append(nullptr, "Content-Type: application/json"));
        // Without this libcurl waits for a "100 Continue" before sending a large body.
        if (headers) {
            curl_slist_append(headers.get(), "Expect:");
        }
    }
    const long whole_limit =
        request.whole_limit ? static_cast<long>(request.whole_limit->count()) : 0L;
    Options options(curl);
    options.set(CURLOPT_URL, request.url.c_str())
        .set(CURLOPT_TIMEOUT_MS, whole_limit)
        .set(CURLOPT_ERRORBUFFER, error_text.data())
        .set(CURLOPT_WRITEFUNCTION, &write_body)
        .set(CURLOPT_WRITEDATA, &transfer)
        .set(CURLOPT_HEADERFUNCTION, &read_header)
        .set(CURLOPT_HEADERDATA, &transfer)
        .set(CURLOPT_HTTPHEADER, headers.get());
    if (request.json_body) {
        options.set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.json_body->size()))
            .set(CURLOPT_POSTFIELDS, request.json_body->data());
    } else {
        options.set(CURLOPT_HTTPGET, 1L);
    }
    if (options.code() != CURLE_OK) {
        return std::unexpected(
            TransportFailure{FailureKind::other, curl_easy_strerror(options.code())});
    }

    const auto ended = run(multi_.get(), curl, request);
    const CURLcode code = ended.code;
    // The header list and error buffer die with this call; the handle must not keep them.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && transfer.stopped_by_reader)) {
        return Exchange{.status = status};
    }

    TransportFailure failure;
    failure.description = error_text[0] != '\0' ? error_text.data() : curl_easy_strerror(code);
    if (transfer.reader_failed) {
        failure.description = "the answer could not be read";
    }
    curl_off_t connected_after = 0;
    curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connected_after);
    if (ended.stopped) {
        failure.kind = *ended.stopped;
    } else if (code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST) {
        failure.kind = FailureKind::connect;
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        failure.kind = connected_after == 0 ? FailureKind::connect : FailureKind::timeout;
    }
    return std::unexpected(std::move(failure));
}

std::string unreachable(const TransportFailure& failure) {
    switch (failure.kind) {
        case FailureKind::connect:
            return "Ollama is not running on this computer. Start the Ollama app and try again.";
        case FailureKind::timeout:
            return "Ollama did not answer in time.";
        case FailureKind::stopped:
            return "The request to Ollama was stopped because Nivra is closing.";
        case FailureKind::cancelled:
            return "The request to Ollama was stopped.";
        case FailureKind::other:
            break;
    }
    return "Ollama request failed: " + failure.description;
}

}  // namespace nivra::ollama::http
