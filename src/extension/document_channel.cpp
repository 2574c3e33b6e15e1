// Nivra's web-process extension: WebKit loads it into the web process, where
// it gives the app's own page two operations on the document's bytes, both
// bound to the launch token:
//
//   take(token, done)
//     asks the host for the document; done(null, buffer) with an ArrayBuffer
//     over the sealed memory the host decrypted into (null when nothing is
//     stored), or done(message). The memory is let go as soon as `done`
//     returns, so the page decodes it there.
//   hand(token, command, size, write, done)
//     lends the page a shared buffer of `size` bytes; write(buffer) fills it
//     and returns how many bytes it wrote. The buffer is then taken back from
//     the page, sealed and handed to the host, which saves from the same
//     memory; done(null, answerText) or done(message).
//
// Only the main frame of a page at the app's own origin gets them, under a
// property the bridge script takes away before any of the page's scripts run.
#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <webkit2/webkit-web-extension.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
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
    bool lending = false;  // a buffer is out with the page's write()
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

// A new ArrayBuffer of `size` bytes, allocated by the script engine: it
// aborts the web process when asked to wrap memory it did not allocate
// itself (that would switch off its Gigacage), so the bytes are copied
// between the engine's buffer and the shared memory file, once each way.
std::pair<GObjectPtr<JSCValue>, char*> engine_buffer(JSCContext* context, std::size_t size) {
    GObjectPtr<JSCValue> array(jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, size));
    GObjectPtr<JSCValue> buffer(jsc_value_typed_array_get_buffer(array.get()));
    gsize length = 0;
    auto* data = static_cast<char*>(jsc_value_array_buffer_get_data(buffer.get(), &length));
    if (size == 0) {
        static char nothing = 0;  // an empty buffer may have no data at all
        return {std::move(buffer), &nothing};
    }
    if (data == nullptr || length != size) {
        return {nullptr, nullptr};
    }
    return {std::move(buffer), data};
}

// Clears a buffer the page had: its bytes were copied on, and the engine's
// copy of them should not wait for the collector. Handed-over buffers stay
// usable to the page (the engine pins a buffer whose memory the extension
// reads, and a pinned buffer cannot be detached), but they hold nothing, and
// the host never reads them again.
void clear(char* data, std::size_t size) { std::fill_n(data, size, '\0'); }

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
    if (error != nullptr || (error = refusal(reply)) != nullptr) {
        fail(done, error);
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
    GObjectPtr<JSCValue> buffer;
    char* data = nullptr;
    {
        auto mapping = channel::map_sealed(fd.get(), length);
        if (!mapping) {
            fail(done, mapping.error());
            return;
        }
        std::tie(buffer, data) = engine_buffer(context, length);
        if (!buffer) {
            fail(done, channel::texts::no_document_bytes);
            return;
        }
        std::copy_n(mapping->bytes().data(), length, data);
    }
    // The shared memory is gone once its mapping is (the host closed its
    // file with the reply); the copy lives only while the page decodes it.
    succeed(done, buffer.get());
    clear(data, length);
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

// take(token, done)
void take(GPtrArray* args, gpointer data) {
    const SharedChannel& channel = *static_cast<SharedChannel*>(data);
    JSCValue* done = argument(args, 1);
    if (done == nullptr || jsc_value_is_function(done) == FALSE) {
        return;
    }
    if (!token_matches(argument(args, 0)) || channel->page == nullptr ||
        !own_page(webkit_web_page_get_uri(channel->page))) {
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

// What write() answered: the number of bytes it wrote into a buffer of
// `size` bytes.
nivra::Result<std::size_t> written_length(JSCValue* count, std::size_t size) {
    if (count == nullptr || jsc_value_is_number(count) == FALSE) {
        return nivra::failure(channel::texts::bad_length());
    }
    const double written = jsc_value_to_double(count);
    switch (channel::check_length(written, size)) {
        case channel::LengthCheck::NotWhole:
            return nivra::failure(channel::texts::bad_length());
        case channel::LengthCheck::BeyondBuffer:
            return nivra::failure(channel::texts::length_beyond_buffer(size));
        case channel::LengthCheck::Fits:
            break;
    }
    return static_cast<std::size_t>(written);
}

// Lends the page a buffer of `size` bytes for write() and copies what it
// wrote into a new sealed memory file; the file and the number of bytes, or
// the refusal.
struct Written {
    nivra::store::UniqueFd fd{-1};
    std::size_t length = 0;
};

nivra::Result<Written> lend(Channel& channel, JSCContext* context, std::size_t size,
                            JSCValue* write) {
    auto [buffer, data] = engine_buffer(context, size);
    if (!buffer) {
        return nivra::failure(channel::texts::bad_size());
    }
    channel.lending = true;
    GObjectPtr<JSCValue> count(
        jsc_value_function_call(write, JSC_TYPE_VALUE, buffer.get(), G_TYPE_NONE));
    channel.lending = false;
    const bool threw = jsc_context_get_exception(context) != nullptr;
    jsc_context_clear_exception(context);
    auto length = threw ? nivra::Result<std::size_t>(nivra::failure(channel::texts::write_failed()))
                        : written_length(count.get(), size);
    // A buffer comes zeroed; text written into it never starts with a zero
    // byte, so a length over untouched bytes means the page wrote into a
    // buffer it had already handed over.
    if (length && *length > 0 && data[0] == '\0' &&
        std::all_of(data, data + *length, [](char byte) { return byte == '\0'; })) {
        length = nivra::failure(channel::texts::stale_buffer());
    }
    auto fd = length ? channel::create_memory_file(*length)
                     : nivra::Result<nivra::store::UniqueFd>(nivra::failure(length.error()));
    if (fd) {
        auto mapping = channel::map_for_writing(fd->get(), *length);
        if (mapping) {
            std::copy_n(data, *length, mapping->bytes().data());
        } else {
            fd = nivra::failure(std::move(mapping.error()));
        }
    }
    clear(data, length ? *length : size);
    if (!fd) {
        return nivra::failure(std::move(fd.error()));
    }
    if (auto sealed = channel::seal(fd->get()); !sealed) {
        return nivra::failure(std::move(sealed.error()));
    }
    return Written{std::move(*fd), *length};
}

// hand(token, command, size, write, done)
void hand(GPtrArray* args, gpointer data) {
    const SharedChannel& channel = *static_cast<SharedChannel*>(data);
    JSCValue* command = argument(args, 1);
    JSCValue* size = argument(args, 2);
    JSCValue* write = argument(args, 3);
    JSCValue* done = argument(args, 4);
    if (done == nullptr || jsc_value_is_function(done) == FALSE) {
        return;
    }
    if (!token_matches(argument(args, 0)) || channel->page == nullptr ||
        !own_page(webkit_web_page_get_uri(channel->page))) {
        fail(done, channel::texts::refused_message);
        return;
    }
    if (command == nullptr || jsc_value_is_string(command) == FALSE || write == nullptr ||
        jsc_value_is_function(write) == FALSE) {
        fail(done, bridge::texts::unknown_body_command);
        return;
    }
    const GText name(jsc_value_to_string(command));
    if (std::string_view(name.get()).size() > channel::max_command_length) {
        fail(done, bridge::texts::unknown_body_command);
        return;
    }
    if (channel->lending) {
        // One buffer at a time: a hand-over from inside write() would
        // leave the first buffer's bytes undecided.
        fail(done, channel::texts::stale_buffer());
        return;
    }
    const double asked =
        size != nullptr && jsc_value_is_number(size) != FALSE ? jsc_value_to_double(size) : -1;
    switch (channel::check_length(asked, bridge::max_body_size)) {
        case channel::LengthCheck::NotWhole:
            fail(done, channel::texts::bad_size());
            return;
        case channel::LengthCheck::BeyondBuffer:
            fail(done, bridge::texts::body_too_large(bridge::max_body_size));
            return;
        case channel::LengthCheck::Fits:
            break;
    }
    auto written =
        lend(*channel, jsc_value_get_context(done), static_cast<std::size_t>(asked), write);
    if (!written) {
        fail(done, written.error());
        return;
    }
    GObjectPtr<GUnixFDList> fds(g_unix_fd_list_new());
    if (g_unix_fd_list_append(fds.get(), written->fd.get(), nullptr) < 0) {
        fail(done, channel::texts::channel_closed);
        return;
    }
    auto waiting = std::make_unique<Waiting>();
    waiting->channel = channel;
    waiting->done.reset(JSC_VALUE(g_object_ref(done)));
    waiting->then = &answer_arrived;
    auto* message = webkit_user_message_new_with_fd_list(
        std::string(channel::save_request).c_str(),
        g_variant_new("(sst)", launch().token.c_str(), name.get(),
                      static_cast<guint64>(written->length)),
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
