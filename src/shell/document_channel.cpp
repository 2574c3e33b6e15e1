/*
 * Serves the load and save requests that the web-process extension sends to the window as WebKit
 * user messages. serve connects a handler that holds a shared State. receive takes only the two
 * request names, refuses views not showing the app's page, and dispatches the rest. A load replies
 * with the text in a sealed memory file, or with a flag saying there is none. A save maps the
 * sealed file it received for the save handler. Replies may come later, so each message is
 * referenced until its reply is sent.
 */
#include "shell/document_channel.hpp"

#include <gio/gunixfdlist.h>

#include <optional>
#include <string_view>
#include <utility>

#include "bridge/save_bodies.hpp"
#include "channel/channel_rules.hpp"
#include "channel/channel_texts.hpp"
#include "channel/shared_memory.hpp"
#include "common/callback_guard.hpp"
#include "common/glib_ptr.hpp"

namespace nivra::shell {

namespace {

// Deleter matching the g_object_ref in hold, so the last copy of a HeldMessage drops that
// reference.
struct MessageUnref {
    void operator()(WebKitUserMessage* message) const { g_object_unref(message); }
};
// A message kept until its reply has been sent.
using HeldMessage = std::shared_ptr<WebKitUserMessage>;

HeldMessage hold(WebKitUserMessage* message) {
    return {WEBKIT_USER_MESSAGE(g_object_ref(message)), MessageUnref()};
}

void reply_error(WebKitUserMessage* message, std::string_view text) {
    const std::string owned(text);
    webkit_user_message_send_reply(
        message, webkit_user_message_new(std::string(channel::error_reply).c_str(),
                                         g_variant_new("(s)", owned.c_str())));
}

void reply_document(WebKitUserMessage* message, const Result<nlohmann::json>& loaded) {
    if (!loaded) {
        reply_error(message, loaded.error());
        return;
    }
    const std::string name(channel::document_reply);
    // Anything but a string, such as the null for nothing stored, is answered with (FALSE, 0) and
    // no descriptor.
    if (!loaded->is_string()) {
        webkit_user_message_send_reply(
            message, webkit_user_message_new(name.c_str(), g_variant_new("(bt)", FALSE, 0UL)));
        return;
    }
    const auto& text = loaded->get_ref<const std::string&>();
    // The text goes into a sealed memory file that the extension maps instead of receiving it
    // inside the message; the length in the reply tells it how many bytes to read.
    auto fd = channel::sealed_copy(text);
    if (!fd) {
        reply_error(message, fd.error());
        return;
    }
    GObjectPtr<GUnixFDList> fds(g_unix_fd_list_new());
    // The list keeps its own duplicate of the descriptor, so fd still closes at scope end; a
    // negative result means the duplicate could not be made.
    if (g_unix_fd_list_append(fds.get(), fd->get(), nullptr) < 0) {
        reply_error(message, channel::texts::channel_closed);
        return;
    }
    webkit_user_message_send_reply(
        message, webkit_user_message_new_with_fd_list(
                     name.c_str(), g_variant_new("(bt)", TRUE, static_cast<guint64>(text.size())),
                     fds.get()));
}

}  // namespace

struct DocumentChannel::State {
    DocumentLoad load;
    SaveBodyHandler save;
    std::string page_prefix;

    bool from_own_page(WebKitWebView* view) const {
        const char* uri = webkit_web_view_get_uri(view);
        return uri != nullptr && std::string_view(uri).starts_with(page_prefix);
    }

    void receive_load(WebKitUserMessage* message) {
        GVariant* params = webkit_user_message_get_parameters(message);
        if (params == nullptr || !g_variant_is_of_type(params, G_VARIANT_TYPE("(s)"))) {
            reply_error(message, channel::texts::refused_message);
            return;
        }
        const char* token = nullptr;
        g_variant_get(params, "(&s)", &token);
        // The reply lambda holds its own reference, so the message stays alive until load answers,
        // which may be after receive has returned.
        load(token, [held = hold(message)](const Result<nlohmann::json>& loaded) {
            reply_document(held.get(), loaded);
        });
    }

    void receive_save(WebKitUserMessage* message) {
        GVariant* params = webkit_user_message_get_parameters(message);
        GUnixFDList* fds = webkit_user_message_get_fd_list(message);
        if (params == nullptr || !g_variant_is_of_type(params, G_VARIANT_TYPE("(sst)")) ||
            fds == nullptr || g_unix_fd_list_get_length(fds) != 1) {
            reply_error(message, channel::texts::refused_message);
            return;
        }
        const char* token = nullptr;
        const char* command = nullptr;
        guint64 length = 0;
        g_variant_get(params, "(&s&st)", &token, &command, &length);
        // An oversized body is never mapped: it reaches the handler flagged too_large with an
        // empty body, and the handler does the refusing.
        SaveBody body{token, command, {}, length > bridge::max_body_size};
        std::shared_ptr<channel::Mapping> bytes;
        if (!body.too_large) {
            const store::UniqueFd fd(g_unix_fd_list_get(fds, 0, nullptr));
            auto mapped = channel::map_sealed(fd.get(), length);
            if (!mapped) {
                reply_error(message, mapped.error());
                return;
            }
            bytes = std::make_shared<channel::Mapping>(std::move(*mapped));
            body.body = bytes->text(length);
        }
        // The bytes stay mapped, and the message with its views held, until
        // the store thread has saved from them.
        save(body, [held = hold(message), bytes](const nlohmann::json& answer) {
            // With error_handler_t::replace, dump substitutes replacement characters for invalid
            // UTF-8 in the answer instead of throwing.
            const auto text = answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            webkit_user_message_send_reply(
                held.get(), webkit_user_message_new(std::string(channel::answer_reply).c_str(),
                                                    g_variant_new("(s)", text.c_str())));
        });
    }

    gboolean receive(WebKitWebView* view, WebKitUserMessage* message) {
        const std::string_view name(webkit_user_message_get_name(message));
        if (name != channel::load_request && name != channel::save_request) {
            // Returning TRUE tells WebKit the message is handled, which calls for a reply; each
            // path below sends one, either directly or through the load or save callback.
            return FALSE;
        }
        if (!from_own_page(view)) {
            reply_error(message, channel::texts::refused_message);
        } else if (name == channel::load_request) {
            receive_load(message);
        } else {
            receive_save(message);
        }
        return TRUE;
    }
};

DocumentChannel::DocumentChannel(DocumentLoad load, SaveBodyHandler save, std::string page_origin)
    : state_(std::make_shared<State>(
          State{std::move(load), std::move(save), std::move(page_origin) + "/"})) {}

void DocumentChannel::serve(WebKitWebView* view) {
    g_signal_connect_data(
        view, "user-message-received",
        G_CALLBACK(+[](WebKitWebView* view, WebKitUserMessage* message, gpointer data) noexcept {
            auto& state = *static_cast<std::shared_ptr<State>*>(data);
            return guarded(
                "a document channel message", [&] { return state->receive(view, message); },
                [message] {
                    reply_error(message, bridge::texts::unexpected_failure);
                    return TRUE;
                });
        }),
        new std::shared_ptr<State>(state_),
        [](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<State>*>(data); },
        G_CONNECT_DEFAULT);
}

void load_extension(WebKitWebContext* context, const DocumentChannelConfig& config,
                    std::string_view page_origin) {
    webkit_web_context_set_web_extensions_directory(context, config.extension_directory.c_str());
    const std::string origin(page_origin);
    webkit_web_context_set_web_extensions_initialization_user_data(
        context, g_variant_new("(ss)", config.token.c_str(), origin.c_str()));
}

}  // namespace nivra::shell
