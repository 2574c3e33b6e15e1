#include "shell/save_body_scheme.hpp"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <utility>

#include "bridge/save_bodies.hpp"
#include "bridge/text_buffer.hpp"
#include "common/glib_ptr.hpp"

namespace nivra::shell {

namespace {

// Reads ask for at least this much room; the buffer grows as needed and
// keeps its size for the next save.
constexpr std::size_t read_chunk = std::size_t{1} << 20U;

std::string header(WebKitURISchemeRequest* request, std::string_view name) {
    auto* headers = webkit_uri_scheme_request_get_http_headers(request);
    if (headers == nullptr) {
        return {};
    }
    const char* value = soup_message_headers_get_one(headers, std::string(name).c_str());
    return value == nullptr ? std::string() : std::string(value);
}

void answer(WebKitURISchemeRequest* request, const nlohmann::json& reply) {
    auto* body =
        new std::string(reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    auto* bytes = g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer owner) { delete static_cast<std::string*>(owner); },
        body);
    const auto size = static_cast<gint64>(g_bytes_get_size(bytes));
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);
    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), size));
    webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
    webkit_uri_scheme_response_set_content_type(response.get(), "application/json");
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

struct SaveBodyScheme::Queue : std::enable_shared_from_this<Queue> {
    SaveBodyHandler handler;
    std::string origin;  // e.g. "nivra://localhost/"
    std::deque<GObjectPtr<WebKitURISchemeRequest>> waiting;
    GObjectPtr<GInputStream> body;
    // The body read so far and the headers of the request being served; the
    // handler's views point here until it answers.
    bridge::TextBuffer buffer;
    std::string token;
    std::string command;
    bool reading = false;
    bool closed = false;

    // WebKit passes no Origin header to a scheme handler; what is known is
    // the view that asked and the page it shows. The token, which only the
    // app page's top frame holds, is checked after this.
    [[nodiscard]] bool from_own_page(WebKitURISchemeRequest* request) const {
        const char* method = webkit_uri_scheme_request_get_http_method(request);
        if (method == nullptr || std::string_view(method) != "POST") {
            return false;
        }
        auto* view = webkit_uri_scheme_request_get_web_view(request);
        const char* page = view == nullptr ? nullptr : webkit_web_view_get_uri(view);
        return page != nullptr && std::string_view(page).starts_with(origin);
    }

    // Starts on the next request unless one is being read.
    void next() noexcept {
        while (!reading && !closed && !waiting.empty()) {
            try {
                start();
                return;
            } catch (...) {
                // Out of memory for the buffer: this request fails, the next may not.
                fail_request(waiting.front().get());
                body.reset();
                waiting.pop_front();
                reading = false;
            }
        }
    }

    void start() {
        reading = true;
        buffer.clear();
        body.reset(webkit_uri_scheme_request_get_http_body(waiting.front().get()));
        if (!body) {
            finish(false);
            return;
        }
        read();
    }

    void read() {
        buffer.reserve_more(read_chunk);
        // The callback keeps the queue alive until it has run.
        auto* keep = new std::shared_ptr<Queue>(shared_from_this());
        g_input_stream_read_async(
            body.get(), buffer.end(), std::min(buffer.room(), max_body_read()), G_PRIORITY_DEFAULT,
            nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<std::shared_ptr<Queue>> queue(
                    static_cast<std::shared_ptr<Queue>*>(data));
                (*queue)->on_read(G_INPUT_STREAM(source), result);
            },
            keep);
    }

    // One byte past the limit is enough to know the body is too large.
    [[nodiscard]] std::size_t max_body_read() const {
        return bridge::max_body_size + 1 - buffer.view().size();
    }

    void on_read(GInputStream* stream, GAsyncResult* result) noexcept {
        GError* error = nullptr;
        const gssize count = g_input_stream_read_finish(stream, result, &error);
        if (closed) {
            g_clear_error(&error);
            return;
        }
        if (count < 0) {
            g_clear_error(&error);
            fail_front();
            return;
        }
        if (count == 0) {
            finish(false);
            return;
        }
        buffer.grow_by(static_cast<std::size_t>(count));
        if (buffer.view().size() > bridge::max_body_size) {
            finish(true);
            return;
        }
        try {
            read();
        } catch (...) {
            fail_front();
        }
    }

    // The body is in: hands it to the handler, which answers now or later.
    void finish(bool too_large) noexcept {
        auto* request = waiting.front().get();
        try {
            token = header(request, bridge::token_header);
            command = header(request, bridge::command_header);
            const bool own_page = from_own_page(request);
            handler({own_page ? std::string_view(token) : std::string_view(), command,
                     too_large ? std::string_view() : buffer.view(), too_large},
                    [queue = shared_from_this()](const nlohmann::json& reply) {
                        queue->answered(reply);
                    });
        } catch (...) {
            fail_front();
        }
    }

    void answered(const nlohmann::json& reply) noexcept {
        if (closed) {
            return;  // the window is gone, and the page with it
        }
        try {
            answer(waiting.front().get(), reply);
        } catch (...) {
            fail_request(waiting.front().get());
        }
        done();
    }

    void fail_front() noexcept {
        fail_request(waiting.front().get());
        done();
    }

    static void fail_request(WebKitURISchemeRequest* request) noexcept {
        GError* error =
            g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "The save body could not be read.");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
    }

    void done() noexcept {
        body.reset();
        waiting.pop_front();
        reading = false;
        next();
    }
};

SaveBodyScheme::SaveBodyScheme(SaveBodyHandler handler, std::string_view page_origin)
    : queue_(std::make_shared<Queue>()) {
    queue_->handler = std::move(handler);
    queue_->origin = std::string(page_origin);
}

SaveBodyScheme::~SaveBodyScheme() { queue_->closed = true; }

void SaveBodyScheme::accept(WebKitURISchemeRequest* request) noexcept {
    try {
        queue_->waiting.emplace_back(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)));
    } catch (...) {
        Queue::fail_request(request);
        return;
    }
    queue_->next();
}

}  // namespace nivra::shell
