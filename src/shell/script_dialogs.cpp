/*
 * Answers the page's alert and confirm questions with a GTK message dialog over the view's window
 * and leaves prompts to WebKit. on_script_dialog takes a reference on the question, shows a modal
 * dialog and returns TRUE so that WebKit waits for the answer. on_answer later records the confirm
 * result, closes the question and destroys the dialog. Destroying the dialog disconnects the
 * handler, whose destroy notifier then drops the reference.
 */
#include "shell/script_dialogs.hpp"

#include <gtk/gtk.h>

#include <string>

#include "shell/identity.hpp"

namespace nivra::shell {

namespace {

void on_answer(GtkDialog* box, gint response, gpointer data) {
    auto* question = static_cast<WebKitScriptDialog*>(data);
    // Only a confirm question carries an answer, and an alert is just closed. Any response other
    // than OK, including the one GTK sends when Escape is pressed or the window is closed,
    // confirms false.
    if (webkit_script_dialog_get_dialog_type(question) != WEBKIT_SCRIPT_DIALOG_ALERT) {
        webkit_script_dialog_confirm_set_confirmed(question, response == GTK_RESPONSE_OK);
    }
    webkit_script_dialog_close(question);
    // The closure's notifier drops our reference on the question.
    gtk_widget_destroy(GTK_WIDGET(box));
}

gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* question, gpointer) {
    const auto type = webkit_script_dialog_get_dialog_type(question);
    if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
        // The page asks for no typed answers; WebKit's own dialog serves.
        return FALSE;
    }
    auto* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    // A view that is not yet in a window has no real toplevel, so the dialog then opens without a
    // parent.
    auto* parent = gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr;
    const bool is_alert = type == WEBKIT_SCRIPT_DIALOG_ALERT;
    // The message is plain text, never markup.
    auto* box = gtk_message_dialog_new(
        parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        is_alert ? GTK_MESSAGE_INFO : GTK_MESSAGE_QUESTION,
        is_alert ? GTK_BUTTONS_OK : GTK_BUTTONS_OK_CANCEL, "%s",
        webkit_script_dialog_get_message(question));
    gtk_window_set_title(GTK_WINDOW(box), std::string(window::title).c_str());
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    // The question is kept alive while the dialog is open, because WebKit waits for the answer
    // after this handler has returned.
    g_signal_connect_data(
        box, "response", G_CALLBACK(&on_answer), webkit_script_dialog_ref(question),
        [](gpointer data, GClosure*) {
            webkit_script_dialog_unref(static_cast<WebKitScriptDialog*>(data));
        },
        G_CONNECT_DEFAULT);
    gtk_widget_show(box);
    // Answered later, from the dialog's response.
    return TRUE;
}

}  // namespace

void ask_script_dialogs_over_window(WebKitWebView* view) {
    g_signal_connect(view, "script-dialog", G_CALLBACK(&on_script_dialog), nullptr);
}

}  // namespace nivra::shell
