// The start-up baseline: a bare GTK window with a WebKit view loading the
// page given as its argument. The page posts to the handler "ready" (at its
// first script, or once it has been drawn); the program then prints the
// wall-clock time and what the page posted, if text, and exits, like Nivra
// does under NIVRA_STARTUP_PROBE.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2 || gtk_init_check(nullptr, nullptr) == FALSE) {
        std::fprintf(stderr, "usage (with a display): bare_window <page uri>\n");
        return 2;
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1240, 860);
    gtk_widget_show(window);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    g_signal_connect(
        content, "script-message-received::ready",
        G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
            const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
            std::printf("first-command %lld\n", static_cast<long long>(now));
            JSCValue* value = webkit_javascript_result_get_js_value(result);
            if (jsc_value_is_string(value)) {
                char* text = jsc_value_to_string(value);
                std::printf("%s\n", text);
                g_free(text);
            }
            std::fflush(stdout);
            std::_Exit(0);
        }),
        nullptr);
    webkit_user_content_manager_register_script_message_handler(content, "ready");
    GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show(view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
    gtk_main();
    return 0;
}
