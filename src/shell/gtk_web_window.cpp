/*
 * Opens the application's single GTK window and fills it with a WebKit view that shows the page
 * embedded in the binary. open() shows the bare window first; the view is built at the window's
 * first draw or after a short timeout. Once built, the view serves page files through the custom
 * scheme, routes bridge messages to the message handler with one reply each, and lets only allowed
 * prefixes and the page's own blob: addresses through. Static callbacks get this object as user
 * data, so the destructor removes the pending source and disconnects its handlers before
 * destroying the widget. run() blocks in the GTK main loop until the window is destroyed.
 */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <memory>
#include <utility>

#include "bridge/bridge_script.hpp"
#include "bridge/bridge_texts.hpp"
#include "bridge/save_bodies.hpp"
#include "bridge/script_message.hpp"
#include "common/callback_guard.hpp"
#include "common/glib_ptr.hpp"
#include "common/startup_trace.hpp"
#include "shell/document_channel.hpp"
#include "shell/download_target.hpp"
#include "shell/downloads.hpp"
#include "shell/identity.hpp"
#include "shell/save_body_scheme.hpp"
#include "shell/script_dialogs.hpp"
#include "shell/web_window.hpp"
#include "shell/webkit_ptr.hpp"

namespace nivra::shell {

namespace {

// The window's own background, seen before its view is there.
void paint_background(GtkWidget* window) {
    // The style context keeps its own reference to the provider, so dropping this one when the
    // function returns is enough.
    GObjectPtr<GtkCssProvider> style(gtk_css_provider_new());
    const std::string css = "window { background-color: " + std::string(window::background) + "; }";
    // If the colour string fails to parse, the window keeps the theme's background and nothing
    // else changes.
    if (gtk_css_provider_load_from_data(style.get(), css.c_str(), -1, nullptr) != FALSE) {
        gtk_style_context_add_provider(gtk_widget_get_style_context(window),
                                       GTK_STYLE_PROVIDER(style.get()),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
}

// Runs posted tasks on GTK's default main context; toolkit_main_loop hands out one shared
// instance.
class GtkMainLoop final : public MainLoop {
  public:
    void post(std::function<void()> task) override {
        // Always through an idle source, even from the main thread: posted
        // work never runs inside the caller, and idle sources run FIFO.
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                // guarded keeps an exception from crossing back into GLib's C code; the task
                // object is deleted by the destroy notify once the source is removed, not here.
                guarded("a main-loop task",
                        [data] { (*static_cast<std::function<void()>*>(data))(); });
                return G_SOURCE_REMOVE;
            },
            new std::function<void()>(std::move(task)),
            [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    }
};

// A pending answer to the page: the reply handle and the script context its
// value is created in, both kept alive until the command finishes. Only the
// first answer counts, so a failure after replying cannot answer twice.
class PendingReply {
  public:
    // Takes its own references on both, because the answer may come after on_message has returned.
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
        : reply_(webkit_script_message_reply_ref(reply)),
          context_(JSC_CONTEXT(g_object_ref(context))) {}

    void answer(const Result<nlohmann::json>& result) {
        if (answered_) {
            return;
        }
        answered_ = true;
        if (!result) {
            webkit_script_message_reply_return_error_message(reply_.get(), result.error().c_str());
            return;
        }
        GObjectPtr<JSCValue> value;
        if (result->is_string()) {
            // A document handed over as text directly: writing it as JSON and
            // parsing that again costs more than the store's load.
            const auto& text = result->get_ref<const std::string&>();
            const GBytesPtr bytes(g_bytes_new_static(text.data(), text.size()));
            value.reset(jsc_value_new_string_from_bytes(context_.get(), bytes.get()));
        } else {
            const auto text =
                result->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            value.reset(jsc_value_new_from_json(context_.get(), text.c_str()));
        }
        webkit_script_message_reply_return_value(reply_.get(), value.get());
    }

  private:
    ScriptReplyPtr reply_;
    GObjectPtr<JSCContext> context_;
    bool answered_ = false;
};

class GtkWebWindow final : public WebWindow {
  public:
    // Members are initialised in declaration order, so config_ is already filled when save_bodies_
    // reads config_.save_bodies.
    GtkWebWindow(WindowConfig config, MessageHandler on_message)
        : config_(std::move(config)),
          on_message_(std::move(on_message)),
          save_bodies_(config_.save_bodies, page::origin) {
        if (config_.document_channel) {
            channel_.emplace(config_.document_channel->load, config_.save_bodies,
                             std::string(bridge::page_origin));
        }
    }

    // Removes the pending view source so it never fires on a freed object, and disconnects this
    // object's handlers before destroying the widget, so the destroy handler neither writes to
    // members nor quits the main loop.
    ~GtkWebWindow() override {
        if (view_pending_ != 0) {
            g_source_remove(view_pending_);
        }
        if (window_ != nullptr) {
            g_signal_handlers_disconnect_by_data(window_, this);
            gtk_widget_destroy(window_);
        }
    }
    GtkWebWindow(const GtkWebWindow&) = delete;
    GtkWebWindow& operator=(const GtkWebWindow&) = delete;

    // Needs gtk_init first; the view is not made here, so evaluate does nothing until the first
    // draw or the timeout has led to show_page.
    void open() {
        window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_widget_set_name(window_, std::string(window::label).c_str());
        gtk_window_set_title(GTK_WINDOW(window_), std::string(window::title).c_str());
        gtk_window_set_default_size(GTK_WINDOW(window_), window::width, window::height);
        GdkGeometry minimum{};
        minimum.min_width = window::min_width;
        minimum.min_height = window::min_height;
        gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &minimum, GDK_HINT_MIN_SIZE);
        paint_background(window_);
        // The application presents it when Nivra is started again.
        if (auto* application = g_application_get_default(); GTK_IS_APPLICATION(application)) {
            gtk_application_add_window(GTK_APPLICATION(application), GTK_WINDOW(window_));
        }
        // Destroying the window, by the user or by the page closing itself, ends run().
        g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) noexcept {
                             // The view goes with the window; late events find neither.
                             static_cast<GtkWebWindow*>(self)->window_ = nullptr;
                             static_cast<GtkWebWindow*>(self)->view_ = nullptr;
                             gtk_main_quit();
                         }),
                         this);
        gtk_widget_show(window_);
        startup_trace::mark("window shown");
        // The window's frame is drawn before the web context is made, the
        // slow part of start-up, which holds the main loop: at the first
        // draw, or after a moment should the window not be drawn at once.
        g_signal_connect_after(window_, "draw", G_CALLBACK(&GtkWebWindow::on_window_drawn), this);
        // Fallback after view_delay_ms; whichever of draw and timeout comes first leads to the
        // view, and the checks in on_view_due keep the other from making a second.
        view_pending_ = g_timeout_add(view_delay_ms, &GtkWebWindow::on_view_due, this);
    }

    // No callback and no result; the script is dropped while the view does not exist yet or after
    // the window is gone.
    void evaluate(const std::string& script) override {
        if (view_ != nullptr) {
            webkit_web_view_evaluate_javascript(view_, script.c_str(),
                                                static_cast<gssize>(script.size()), nullptr,
                                                nullptr, nullptr, nullptr, nullptr);
        }
    }

    void run() override { gtk_main(); }

  private:
    static constexpr guint view_delay_ms = 200;

    // Runs after the default draw handler and disconnects itself, so only the first draw counts;
    // it swaps the pending timeout for an idle source that runs once the drawing has returned.
    static gboolean on_window_drawn(GtkWidget* window, cairo_t*, gpointer data) noexcept {
        auto* self = static_cast<GtkWebWindow*>(data);
        g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(&on_window_drawn),
                                             data);
        // Once the frame has been handed over, not inside its drawing.
        if (self->view_pending_ != 0) {
            g_source_remove(self->view_pending_);
        }
        self->view_pending_ = g_idle_add(&GtkWebWindow::on_view_due, data);
        // FALSE lets the remaining draw handlers run as usual.
        return FALSE;
    }

    // Reached from the timeout or the idle source; both are removed by the return below, so the
    // stored id is cleared first.
    static gboolean on_view_due(gpointer data) noexcept {
        auto* self = static_cast<GtkWebWindow*>(data);
        self->view_pending_ = 0;
        // Makes no view once the window is destroyed and never a second one; the draw handler is
        // dropped here too, in case the timeout fired before any draw.
        if (self->window_ != nullptr && self->view_ == nullptr) {
            g_signal_handlers_disconnect_by_func(
                self->window_, reinterpret_cast<gpointer>(&on_window_drawn), data);
            // An exception while building the view is caught here and does not escape into GLib.
            guarded("opening the page", [self] { self->show_page(); });
        }
        return G_SOURCE_REMOVE;
    }

    void show_page() {
        startup_trace::mark("window drawn");
        create_view();
        GdkRGBA background{};
        // The same colour as the window, so the view shows no other background before the page
        // paints.
        if (gdk_rgba_parse(&background, std::string(window::background).c_str()) != FALSE) {
            webkit_web_view_set_background_color(view_, &background);
        }
        gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
        gtk_widget_show(GTK_WIDGET(view_));
        gtk_widget_grab_focus(GTK_WIDGET(view_));
        startup_trace::mark("web view created");
        // The load goes through the custom scheme registered in create_view and answered by serve.
        webkit_web_view_load_uri(view_, config_.start_uri.c_str());
        startup_trace::mark("page load started");
    }

    void create_view() {
        // Ephemeral: the document lives in the host's encrypted file, so
        // nothing of the webview's (cache, storage) needs to reach the disk.
        GObjectPtr<WebKitWebContext> context(webkit_web_context_new_ephemeral());
        startup_trace::mark("web context created");
        const std::string scheme(page::scheme);
        // This object is the user data, with no destroy notify, so serve casts it straight back.
        webkit_web_context_register_uri_scheme(context.get(), scheme.c_str(), &GtkWebWindow::serve,
                                               this, nullptr);
        auto* security = webkit_web_context_get_security_manager(context.get());
        // Registered as secure and CORS-enabled in the security manager, so WebKit's checks accept
        // the page's own scheme for requests that need either.
        webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
        if (config_.document_channel) {
            load_extension(context.get(), *config_.document_channel, bridge::page_origin);
        }
        if (config_.automation == Automation::On) {
            webkit_web_context_set_automation_allowed(context.get(), TRUE);
            g_signal_connect(context.get(), "automation-started",
                             G_CALLBACK(&GtkWebWindow::on_automation_started), this);
        }
        // A download folder is passed only under automation; otherwise it is empty and the user
        // chooses through the save dialog.
        handle_downloads(
            context.get(),
            {config_.allowed_prefixes,
             config_.automation == Automation::On ? config_.download_folder : std::nullopt});

        GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
        const std::string signal =
            "script-message-with-reply-received::" + std::string(bridge::handler_name);
        // The detailed signal name limits this handler to messages sent to the bridge's handler
        // name.
        g_signal_connect(content.get(), signal.c_str(), G_CALLBACK(&GtkWebWindow::on_message),
                         this);
        // Registered with reply, so the page's postMessage gets a promise that PendingReply
        // settles.
        webkit_user_content_manager_register_script_message_handler_with_reply(
            content.get(), std::string(bridge::handler_name).c_str(), nullptr);
        // WebKit takes a null-terminated array of C strings; the pointers point into config_,
        // which lives as long as this object.
        std::vector<const gchar*> patterns;
        patterns.reserve(config_.bridge_patterns.size() + 1);
        for (const auto& pattern : config_.bridge_patterns) {
            patterns.push_back(pattern.c_str());
        }
        patterns.push_back(nullptr);
        // Injected at document start, top frame only, and only into pages whose address matches
        // one of the patterns.
        const UserScriptPtr script(webkit_user_script_new(
            config_.bridge_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, patterns.data(), nullptr));
        webkit_user_content_manager_add_script(content.get(), script.get());
        if (!config_.probe_script.empty()) {
            add_startup_probe(content.get(), patterns.data());
        }

        // The widget starts floating; adding it to the window in show_page gives the window
        // ownership.
        view_ = WEBKIT_WEB_VIEW(
            g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), "user-content-manager",
                         content.get(), "is-controlled-by-automation",
                         config_.automation == Automation::On ? TRUE : FALSE, nullptr));
        auto* settings = webkit_web_view_get_settings(view_);
        // Together with ignoring new-window actions in decide_policy, this keeps the app to one
        // window.
        webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
        if (channel_) {
            channel_->serve(view_);
        }
        g_signal_connect(view_, "decide-policy", G_CALLBACK(&GtkWebWindow::on_decide_policy), this);
        if (config_.script_dialogs == ScriptDialogs::InWindow) {
            ask_script_dialogs_over_window(view_);
        }
        // A page calling window.close() destroys the window, which ends the main loop through the
        // destroy handler.
        g_signal_connect(view_, "close", G_CALLBACK(+[](WebKitWebView*, gpointer self) noexcept {
                             auto* window = static_cast<GtkWebWindow*>(self);
                             if (window->window_ != nullptr) {
                                 gtk_widget_destroy(window->window_);
                             }
                         }),
                         this);
    }

    // A plain handler without reply forwards each report as text to on_probe_report; the probe is
    // injected with the same patterns and timing as the bridge script.
    void add_startup_probe(WebKitUserContentManager* content, const gchar* const* patterns) {
        const std::string signal = "script-message-received::" + std::string(startup_probe_handler);
        g_signal_connect(
            content, signal.c_str(),
            G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result,
                           gpointer self) noexcept {
                guarded("the start-up probe", [&] {
                    const GText text(
                        jsc_value_to_string(webkit_javascript_result_get_js_value(result)));
                    // GText frees the string from jsc_value_to_string after it is passed on.
                    static_cast<GtkWebWindow*>(self)->config_.on_probe_report(text.get());
                });
            }),
            this);
        webkit_user_content_manager_register_script_message_handler(
            content, std::string(startup_probe_handler).c_str());
        const UserScriptPtr probe(webkit_user_script_new(
            config_.probe_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, patterns, nullptr));
        webkit_user_content_manager_add_script(content, probe.get());
    }

    bool allowed(const char* uri) const {
        if (uri == nullptr) {
            return false;
        }
        for (const auto& prefix : config_.allowed_prefixes) {
            if (std::strncmp(uri, prefix.c_str(), prefix.size()) == 0) {
                return true;
            }
        }
        return false;
    }

    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer data) noexcept {
        // Any exception ends in ignore, so a failing check keeps the page where it is.
        return guarded(
            "a navigation check", [&] { return decide_policy(data, decision, type); },
            [decision] {
                webkit_policy_decision_ignore(decision);  // when in doubt, stay
                return TRUE;
            });
    }

    static gboolean decide_policy(gpointer data, WebKitPolicyDecision* decision,
                                  WebKitPolicyDecisionType type) {
        const auto* self = static_cast<GtkWebWindow*>(data);
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            // One window only.
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        // Only navigation actions are checked against the prefixes; other decision types fall
        // through.
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
            auto* action = webkit_navigation_policy_decision_get_navigation_action(
                WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            const char* uri =
                webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
            // The page's own blob: addresses pass only to become downloads below.
            if (!self->allowed(uri) && !self->own_blob(uri)) {
                webkit_policy_decision_ignore(decision);
                return TRUE;
            }
        }
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            auto* request = webkit_response_policy_decision_get_request(
                WEBKIT_RESPONSE_POLICY_DECISION(decision));
            // What the page offers as a file is saved, never shown in place
            // of the page.
            if (self->own_blob(webkit_uri_request_get_uri(request))) {
                webkit_policy_decision_download(decision);
                return TRUE;
            }
        }
        // FALSE leaves the decision to WebKit's default handling.
        return FALSE;
    }

    bool own_blob(const char* uri) const {
        return uri != nullptr && is_own_blob(uri, config_.allowed_prefixes);
    }

    // Each message gets one answer: from the handler's callback, from a message that cannot be
    // read, or from the fallback after an exception. TRUE tells WebKit the reply is taken care of
    // here.
    static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                               WebKitScriptMessageReply* reply, gpointer data) noexcept {
        auto* self = static_cast<GtkWebWindow*>(data);
        std::shared_ptr<PendingReply> pending;
        guarded(
            "a page message",
            [&] {
                // Shared by the handler's callback and the fallback below; whichever answers first
                // counts, and later calls return at once.
                pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
                auto message = bridge::read_message(value);
                if (!message) {
                    pending->answer(failure(std::move(message.error())));
                    return;
                }
                self->on_message_(
                    std::move(*message),
                    [pending](const Result<nlohmann::json>& result) { pending->answer(result); });
            },
            [&] {
                // pending is empty only if making it threw; then the reply is answered directly
                // with the same text.
                if (pending) {
                    pending->answer(failure(std::string(bridge::texts::unexpected_failure)));
                } else {
                    const std::string text(bridge::texts::unexpected_failure);
                    webkit_script_message_reply_return_error_message(reply, text.c_str());
                }
            });
        return TRUE;
    }

    static void serve(WebKitURISchemeRequest* request, gpointer data) noexcept {
        // Every request must be finished exactly once, or the page waits forever.
        bool finished = false;
        guarded(
            "a page request", [&] { finished = serve_file(request, data); },
            [&] {
                if (!finished) {
                    refuse(request, "The page could not be served.");
                }
            });
    }

    // True once the request is finished.
    static bool serve_file(WebKitURISchemeRequest* request, gpointer data) {
        auto* self = static_cast<GtkWebWindow*>(data);
        const char* uri = webkit_uri_scheme_request_get_uri(request);
        // Save bodies go to the queue only on the page's origin, at the exact save path, and when
        // a save handler is configured; the queue finishes the request, possibly later.
        if (std::string_view(uri).starts_with(page::origin) &&
            std::string_view(webkit_uri_scheme_request_get_path(request)) ==
                bridge::save_body_path &&
            self->config_.save_bodies) {
            self->save_bodies_.accept(request);
            return true;
        }
        // Addresses outside the page origin get no file; inside it, resolve falls back to
        // index.html, so a refusal there means the table has no index.html.
        const auto file =
            std::string_view(uri).starts_with(page::origin)
                ? page::resolve(self->config_.files, webkit_uri_scheme_request_get_path(request))
                : std::nullopt;
        if (!file) {
            refuse(request, "There is no such page.");
            return true;
        }
        // Decompressed again on every request; nothing is cached.
        auto content = page::decompress(*file);
        if (!content) {
            refuse(request, content.error());
            return true;
        }
        // The check skips building the message string when tracing is off.
        if (startup_trace::enabled()) {
            startup_trace::mark("served " + std::string(file->path));
        }
        return respond(request, *file, std::move(*content), self->config_.html_policy);
    }

    static void refuse(WebKitURISchemeRequest* request, const std::string& reason) {
        const GErrorPtr error(
            g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, reason.c_str()));
        webkit_uri_scheme_request_finish_error(request, error.get());
    }

    // Builds the whole response before finishing the request, so a failure on
    // the way leaves it unfinished for the caller's fallback. True once finished.
    static bool respond(WebKitURISchemeRequest* request, const page::EmbeddedFile& file,
                        std::string content, std::string_view html_policy) {
        // Taken before the move below; it is the stream length given to WebKit.
        const auto size = static_cast<gint64>(content.size());
        // From here on the bytes own the text and free it with themselves.
        auto* body = std::make_unique<std::string>(std::move(content)).release();
        const GBytesPtr bytes(g_bytes_new_with_free_func(
            body->data(), body->size(),
            [](gpointer owner) { delete static_cast<std::string*>(owner); }, body));
        GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
        GObjectPtr<WebKitURISchemeResponse> response(
            webkit_uri_scheme_response_new(stream.get(), size));
        webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
        // The same type goes into the header list as well, which for HTML files also carries the
        // page's Content-Security-Policy.
        const auto type = std::string(page::content_type(file.path));
        webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
        SoupHeadersPtr headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
        soup_message_headers_append(headers.get(), "Content-Type", type.c_str());
        if (page::is_html(file.path)) {
            soup_message_headers_append(headers.get(), "Content-Security-Policy",
                                        std::string(html_policy).c_str());
        }
        // The response takes the headers.
        webkit_uri_scheme_response_set_http_headers(response.get(), headers.release());
        webkit_uri_scheme_request_finish_with_response(request, response.get());
        return true;
    }

    // Names the application for the automation session and makes create-web-view return the
    // existing view, so the session drives this one window.
    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                      gpointer data) noexcept {
        guarded("starting automation", [&] {
            const ApplicationInfoPtr info(webkit_application_info_new());
            webkit_application_info_set_name(info.get(),
                                             std::string(identity::product_name).c_str());
            constexpr auto version = identity::version_numbers();
            webkit_application_info_set_version(info.get(), version.major, version.minor,
                                                version.micro);
            webkit_automation_session_set_application_info(session, info.get());
            g_signal_connect(session, "create-web-view",
                             G_CALLBACK(+[](WebKitAutomationSession*, gpointer self) noexcept {
                                 return static_cast<GtkWebWindow*>(self)->view_;
                             }),
                             data);
        });
    }

    WindowConfig config_;
    MessageHandler on_message_;
    // Queue for save-body requests; it reads config_, so it must stay declared after config_.
    SaveBodyScheme save_bodies_;
    // Set only when a document channel is configured, matching load_extension in create_view.
    std::optional<DocumentChannel> channel_;
    // Null before open() and after the window is destroyed.
    GtkWidget* window_ = nullptr;
    WebKitWebView* view_ = nullptr;  // owned by the window
    guint view_pending_ = 0;         // the source that will make the view
};

}  // namespace

// One instance for the process, made on the first call; its tasks run only while the GTK main loop
// runs.
MainLoop& toolkit_main_loop() {
    static GtkMainLoop loop;
    return loop;
}

// gtk_init_check returns a failure without a display, where gtk_init would abort. The window is
// shown here; the view follows from the main loop once run() is called.
Result<std::unique_ptr<WebWindow>> open_window(WindowConfig config, MessageHandler on_message) {
    if (gtk_init_check(nullptr, nullptr) == FALSE) {
        return failure("cannot open a window: no display is available (is DISPLAY set?)");
    }
    auto window = std::make_unique<GtkWebWindow>(std::move(config), std::move(on_message));
    window->open();
    return window;
}

}  // namespace nivra::shell
