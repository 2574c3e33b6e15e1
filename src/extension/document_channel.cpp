// Nivra's web-process extension: WebKit loads it into the web process, where
// it gives the app's own page two operations on the document's bytes, both
// bound to the launch token:
//
//   take(token, done)
//     asks the host for the document; done(null, text) with the text made
//     from the sealed memory file the host decrypted into (null when nothing
//     is stored), or done(message).
//   hand(token, command, text, done)
//     writes the text as UTF-8 into a new memory file, seals it and hands it
//     to the host, which saves from the same memory; done(null, answerText)
//     with the save's JSON answer, or done(message).
//
// Only the main frame of a page at the app's own origin gets them, under a
// property the bridge script takes away before any of the page's scripts run.
#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <webkit2/webkit-web-extension.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "bridge/bridge_script.hpp"
#include "bridge/save_bodies.hpp"
#include "bridge/token.hpp"
#include "channel/channel_rules.hpp"
#include "channel/channel_texts.hpp"
#include "channel/shared_memory.hpp"
#include "common/glib_ptr.hpp"

namespace {

using namespace nivra;

struct Launch {
    std::string token;
    std::string page_prefix;  // the origin and "/"
};

Launch& launch() {
    static Launch value;
    return value;
}

bool own_page(const char* uri) {
    return uri != nullptr && std::string_view(uri).starts_with(launch().page_prefix);
}

// One page's channel: the page it talks for (null once the page is gone)
// and its loads in order.
struct Channel {
    explicit Channel(WebKitWebPage* page) : page(page) {
        g_object_add_weak_pointer(G_OBJECT(page), reinterpret_cast<gpointer*>(&this->page));
    }
    ~Channel() {
        if (page != nullptr) {
            g_object_remove_weak_pointer(G_OBJECT(page), reinterpret_cast<gpointer*>(&page));
        }
    }
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    WebKitWebPage* page;
    channel::LoadTurns loads;
};

using SharedChannel = std::shared_ptr<Channel>;

// The page's callbacks are called with (error, value); one of them is null.
void call_done(JSCValue* done, JSCValue* error, JSCValue* value) {
    if (done == nullptr || jsc_value_is_function(done) == FALSE) {
        return;
    }
    GObjectPtr<JSCValue> result(
        jsc_value_function_call(done, JSC_TYPE_VALUE, error, JSC_TYPE_VALUE, value, G_TYPE_NONE));
    // The bridge script's callbacks catch their own failures; anything
    // else thrown there stays with the page.
    jsc_context_clear_exception(jsc_value_get_context(done));
}

void fail(JSCValue* done, std::string_view message) {
    if (done == nullptr) {
        return;
    }
    auto* context = jsc_value_get_context(done);
    const std::string text(message);
    GObjectPtr<JSCValue> error(jsc_value_new_string(context, text.c_str()));
    GObjectPtr<JSCValue> none(jsc_value_new_null(context));
    call_done(done, error.get(), none.get());
}

void succeed(JSCValue* done, JSCValue* value) {
    GObjectPtr<JSCValue> none(jsc_value_new_null(jsc_value_get_context(done)));
    call_done(done, none.get(), value);
}

JSCValue* argument(GPtrArray* args, guint index) {
    return index < args->len ? static_cast<JSCValue*>(g_ptr_array_index(args, index)) : nullptr;
}

bool token_matches(JSCValue* value) {
    if (value == nullptr || jsc_value_is_string(value) == FALSE) {
        return false;
    }
    const GText given(jsc_value_to_string(value));
    return bridge::same_token(given.get(), launch().token);
}

// A message to the view and, later, its reply handed to `then` with the
// page's callback; `then` runs on the web process's main thread.
struct Waiting {
    SharedChannel channel;
    GObjectPtr<JSCValue> done;
    std::uint64_t turn = 0;
    void (*then)(Waiting& waiting, WebKitUserMessage* reply, const char* error) = nullptr;
};

void send(WebKitWebPage* page, WebKitUserMessage* message, std::unique_ptr<Waiting> waiting) {
    webkit_web_page_send_message_to_view(
        page, message, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Waiting> waiting(static_cast<Waiting*>(data));
            GError* raw = nullptr;
            GObjectPtr<WebKitUserMessage> reply(
                webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, &raw));
            const GErrorPtr error(raw);
            waiting->then(*waiting, reply.get(),
                          reply ? nullptr : channel::texts::channel_closed.data());
        },
        waiting.release());
}

// The reply's parameters when it is the named reply with parameters of
// `type`; null otherwise.
GVariant* parameters_of(WebKitUserMessage* reply, std::string_view name, const char* type) {
    GVariant* params = webkit_user_message_get_parameters(reply);
    if (std::string_view(webkit_user_message_get_name(reply)) != name || params == nullptr ||
        !g_variant_is_of_type(params, G_VARIANT_TYPE(type))) {
        return nullptr;
    }
    return params;
}

// A reply that refuses: its message, or null.
const char* refusal(WebKitUserMessage* reply) {
    if (std::string_view(webkit_user_message_get_name(reply)) != channel::error_reply) {
        return nullptr;
    }
    GVariant* params = parameters_of(reply, channel::error_reply, "(s)");
    if (params == nullptr) {
        return channel::texts::channel_closed.data();
    }
    const char* message = nullptr;
    g_variant_get(params, "(&s)", &message);
    return message;
}

// The reply's parameters once it is the one expected; otherwise the page's
// callback has been told why, and null.
GVariant* accepted(JSCValue* done, WebKitUserMessage* reply, const char* error,
                   std::string_view name, const char* type, std::string_view otherwise) {
    // Without a reply there is only the error; a reply may refuse.
    const char* refused = error != nullptr ? error : refusal(reply);
    if (refused != nullptr) {
        fail(done, refused);
        return nullptr;
    }
    GVariant* params = parameters_of(reply, name, type);
    if (params == nullptr) {
        fail(done, otherwise);
    }
    return params;
}

void document_arrived(Waiting& waiting, WebKitUserMessage* reply, const char* error) {
    JSCValue* done = waiting.done.get();
    if (!waiting.channel->loads.current(waiting.turn)) {
        // The page asked again since; the newer answer is the one it uses.
        fail(done, channel::texts::stale_load);
        return;
    }
    GVariant* params = accepted(done, reply, error, channel::document_reply, "(bt)",
                                channel::texts::no_document_bytes);
    if (params == nullptr) {
        return;
    }
    gboolean stored = FALSE;
    guint64 length = 0;
    g_variant_get(params, "(bt)", &stored, &length);
    auto* context = jsc_value_get_context(done);
    if (stored == FALSE) {
        GObjectPtr<JSCValue> none(jsc_value_new_null(context));
        succeed(done, none.get());
        return;
    }
    GUnixFDList* fds = webkit_user_message_get_fd_list(reply);
    const nivra::store::UniqueFd fd(fds != nullptr && g_unix_fd_list_get_length(fds) == 1
                                        ? g_unix_fd_list_get(fds, 0, nullptr)
                                        : -1);
    if (!fd.valid()) {
        fail(done, channel::texts::no_document_bytes);
        return;
    }
    GObjectPtr<JSCValue> text;
    {
        auto mapping = channel::map_sealed(fd.get(), length);
        if (!mapping) {
            fail(done, mapping.error());
            return;
        }
        // The engine makes its string straight from the shared memory (its
        // own UTF-8 decoder, several times faster than TextDecoder here);
        // the memory is unmapped right after, and the host closed its file
        // with the reply.
        const GBytesPtr bytes(g_bytes_new_static(mapping->bytes().data(), length));
        text.reset(jsc_value_new_string_from_bytes(context, bytes.get()));
    }
    succeed(done, text.get());
}

void answer_arrived(Waiting& waiting, WebKitUserMessage* reply, const char* error) {
    JSCValue* done = waiting.done.get();
    GVariant* params =
        accepted(done, reply, error, channel::answer_reply, "(s)", channel::texts::channel_closed);
    if (params == nullptr) {
        return;
    }
    const char* answer = nullptr;
    g_variant_get(params, "(&s)", &answer);
    GObjectPtr<JSCValue> text(jsc_value_new_string(jsc_value_get_context(done), answer));
    succeed(done, text.get());
}

// A call is answered only for the launch token, on the app's own page.
bool caller_allowed(const SharedChannel& channel, JSCValue* token) {
    return token_matches(token) && channel->page != nullptr &&
           own_page(webkit_web_page_get_uri(channel->page));
}

// take(token, done)
void take(GPtrArray* args, gpointer data) {
    const SharedChannel& channel = *static_cast<SharedChannel*>(data);
    JSCValue* done = argument(args, 1);
    if (done == nullptr || jsc_value_is_function(done) == FALSE) {
        return;
    }
    if (!caller_allowed(channel, argument(args, 0))) {
        fail(done, channel::texts::refused_message);
        return;
    }
    auto waiting = std::make_unique<Waiting>();
    waiting->channel = channel;
    waiting->done.reset(JSC_VALUE(g_object_ref(done)));
    waiting->turn = channel->loads.ask();
    waiting->then = &document_arrived;
    auto* message = webkit_user_message_new(std::string(channel::load_request).c_str(),
                                            g_variant_new("(s)", launch().token.c_str()));
    send(channel->page, message, std::move(waiting));
}

// hand(token, command, text, done)
void hand(GPtrArray* args, gpointer data) {
    const SharedChannel& channel = *static_cast<SharedChannel*>(data);
    JSCValue* command = argument(args, 1);
    JSCValue* text = argument(args, 2);
    JSCValue* done = argument(args, 3);
    if (done == nullptr || jsc_value_is_function(done) == FALSE) {
        return;
    }
    if (!caller_allowed(channel, argument(args, 0))) {
        fail(done, channel::texts::refused_message);
        return;
    }
    if (command == nullptr || jsc_value_is_string(command) == FALSE) {
        fail(done, bridge::texts::unknown_body_command);
        return;
    }
    const GText name(jsc_value_to_string(command));
    if (std::string_view(name.get()).size() > channel::max_command_length) {
        fail(done, bridge::texts::unknown_body_command);
        return;
    }
    if (text == nullptr || jsc_value_is_string(text) == FALSE) {
        fail(done, channel::texts::body_not_text);
        return;
    }
    // The engine's own conversion to UTF-8, straight from its string; the
    // bridge script has refused text with unpaired surrogates already.
    const GBytesPtr bytes(jsc_value_to_string_as_bytes(text));
    gsize length = 0;
    const auto* utf8 = static_cast<const char*>(g_bytes_get_data(bytes.get(), &length));
    if (length > bridge::max_body_size) {
        fail(done, bridge::texts::body_too_large(bridge::max_body_size));
        return;
    }
    auto file = channel::sealed_copy(std::string_view(utf8 == nullptr ? "" : utf8, length));
    if (!file) {
        fail(done, file.error());
        return;
    }
    GObjectPtr<GUnixFDList> fds(g_unix_fd_list_new());
    if (g_unix_fd_list_append(fds.get(), file->get(), nullptr) < 0) {
        fail(done, channel::texts::channel_closed);
        return;
    }
    auto waiting = std::make_unique<Waiting>();
    waiting->channel = channel;
    waiting->done.reset(JSC_VALUE(g_object_ref(done)));
    waiting->then = &answer_arrived;
    auto* message = webkit_user_message_new_with_fd_list(
        std::string(channel::save_request).c_str(),
        g_variant_new("(sst)", launch().token.c_str(), name.get(), static_cast<guint64>(length)),
        fds.get());
    send(channel->page, message, std::move(waiting));
}

JSCValue* operation(JSCContext* context, const char* name, void (*body)(GPtrArray*, gpointer),
                    const SharedChannel& channel) {
    return jsc_value_new_function_variadic(
        context, name, G_CALLBACK(body), new SharedChannel(channel),
        [](gpointer data) { delete static_cast<SharedChannel*>(data); }, G_TYPE_NONE);
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
    if (webkit_frame_is_main_frame(frame) == FALSE || !own_page(webkit_frame_get_uri(frame))) {
        return;
    }
    GObjectPtr<JSCContext> context(webkit_frame_get_js_context_for_script_world(frame, world));
    auto channel = std::make_shared<Channel>(page);
    GObjectPtr<JSCValue> operations(jsc_value_new_object(context.get(), nullptr, nullptr));
    GObjectPtr<JSCValue> take_function(operation(context.get(), "take", &take, channel));
    GObjectPtr<JSCValue> hand_function(operation(context.get(), "hand", &hand, channel));
    jsc_value_object_define_property_data(operations.get(), "take", JSC_VALUE_PROPERTY_ENUMERABLE,
                                          take_function.get());
    jsc_value_object_define_property_data(operations.get(), "hand", JSC_VALUE_PROPERTY_ENUMERABLE,
                                          hand_function.get());
    GObjectPtr<JSCValue> global(jsc_context_get_global_object(context.get()));
    // Configurable, so the bridge script can take it away again.
    jsc_value_object_define_property_data(global.get(),
                                          std::string(bridge::channel_property).c_str(),
                                          JSC_VALUE_PROPERTY_CONFIGURABLE, operations.get());
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension*, const GVariant* data) {
    auto* value = const_cast<GVariant*>(data);
    if (value == nullptr || !g_variant_is_of_type(value, G_VARIANT_TYPE("(ss)"))) {
        return;  // not started by Nivra's window: offer nothing
    }
    const char* token = nullptr;
    const char* origin = nullptr;
    g_variant_get(value, "(&s&s)", &token, &origin);
    if (std::string_view(token).empty() || std::string_view(origin).empty()) {
        return;
    }
    launch().token = token;
    launch().page_prefix = std::string(origin) + "/";
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                     G_CALLBACK(&on_window_object_cleared), nullptr);
}
