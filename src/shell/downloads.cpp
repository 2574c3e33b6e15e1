/*
 * Decides where downloads started in the web context go and writes them through a StagedDownload.
 * handle_downloads attaches the rules to the context, which owns and frees them, and listens for
 * new downloads. on_download_started cancels any download that is not a blob of the app's own
 * pages; otherwise it creates a self-owning SavingDownload. That object picks the file either in
 * the rules' fixed folder or through a native save dialog, stages it, and on finished commits it
 * unless the download failed. Problems are shown in a modal dialog, and the object deletes itself
 * on finished, which also removes any unfinished staged file.
 */
#include "shell/downloads.hpp"

#include <gtk/gtk.h>

#include <string>
#include <utility>

#include "common/glib_ptr.hpp"
#include "shell/download_target.hpp"
#include "shell/identity.hpp"

namespace nivra::shell {

namespace {

// Returns null when the download has no view or the view is not yet inside a toplevel window, so
// dialogs then open without a parent.
GtkWindow* window_of(WebKitDownload* download) {
    auto* view = webkit_download_get_web_view(download);
    if (view == nullptr) {
        return nullptr;
    }
    auto* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    return gtk_widget_is_toplevel(top) ? GTK_WINDOW(top) : nullptr;
}

// Tells the user, in a modal dialog over the window, that a file was not saved.
void report_failure(GtkWindow* parent, const char* name, const char* reason) {
    auto* dialog = gtk_message_dialog_new(
        parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "Nivra could not save \u201c%s\u201d.", name);
    // Passing the reason through "%s" keeps any percent signs in it from being read as format
    // directives.
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", reason);
    gtk_window_set_title(GTK_WINDOW(dialog), std::string(window::title).c_str());
    // The dialog destroys itself on any response, so nothing keeps a pointer to it.
    g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(dialog);
}

// Where the save dialog starts: the user's download folder, else home.
const char* starting_folder() {
    const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    return downloads != nullptr && g_file_test(downloads, G_FILE_TEST_IS_DIR) ? downloads
                                                                              : g_get_home_dir();
}

// One download from its start to its end; deletes itself when WebKit reports
// the end ("finished", which also follows a failure or cancellation).
class SavingDownload {
  public:
    // The object owns itself; only on_finished deletes it.
    static void start(WebKitDownload* download, std::optional<std::filesystem::path> folder) {
        new SavingDownload(download, std::move(folder));
    }

  private:
    SavingDownload(WebKitDownload* download, std::optional<std::filesystem::path> folder)
        : download_(WEBKIT_DOWNLOAD(g_object_ref(download))), folder_(std::move(folder)) {
        g_signal_connect(download, "decide-destination",
                         G_CALLBACK(&SavingDownload::on_decide_destination), this);
        g_signal_connect(download, "failed", G_CALLBACK(&SavingDownload::on_failed), this);
        g_signal_connect(download, "finished", G_CALLBACK(&SavingDownload::on_finished), this);
    }
    ~SavingDownload() {
        close_chooser();
        // Disconnecting by this pointer stops the three signal handlers from reaching a deleted
        // object.
        g_signal_handlers_disconnect_by_data(download_.get(), this);
    }
    SavingDownload(const SavingDownload&) = delete;
    SavingDownload& operator=(const SavingDownload&) = delete;

    static gboolean on_decide_destination(WebKitDownload*, gchar* suggested, gpointer data) {
        auto* self = static_cast<SavingDownload*>(data);
        try {
            // With a fixed folder the page's name is used without asking; a null suggestion is
            // read as empty and so becomes "download".
            const auto name = file_name_from(suggested != nullptr ? suggested : "");
            if (self->folder_) {
                self->save_to(*self->folder_ / name);
            } else {
                self->ask(name);
            }
        } catch (...) {
            // Nothing may unwind into WebKit; without a place nothing is written.
            webkit_download_cancel(self->download_.get());
        }
        // Handled, now or once the user has answered the dialog.
        return TRUE;
    }

    void ask(const std::string& name) {
        chooser_ = gtk_file_chooser_native_new(std::string(window::title).c_str(),
                                               window_of(download_.get()),
                                               GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
        gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser_), TRUE);
        auto* chooser = GTK_FILE_CHOOSER(chooser_);
        // The dialog confirms overwriting an existing file; the staged commit later replaces that
        // file.
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        gtk_file_chooser_set_create_folders(chooser, TRUE);
        gtk_file_chooser_set_current_folder(chooser, starting_folder());
        gtk_file_chooser_set_current_name(chooser, name.c_str());
        g_signal_connect(chooser_, "response", G_CALLBACK(&SavingDownload::on_response), this);
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser_));
    }

    static void on_response(GtkNativeDialog* chooser, gint response, gpointer data) {
        auto* self = static_cast<SavingDownload*>(data);
        // Any response other than accept, including closing the dialog, leaves file null and leads
        // to a cancel.
        GText file(response == GTK_RESPONSE_ACCEPT
                       ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser))
                       : nullptr);
        // The chooser is released first, while self is still valid, because the cancel below may
        // end the download and delete self.
        self->close_chooser();
        if (!file) {
            // May end the download at once, and with it `self`.
            webkit_download_cancel(self->download_.get());
            return;
        }
        try {
            self->save_to(file.get());
        } catch (...) {
            webkit_download_cancel(self->download_.get());
        }
    }

    // Cancels the download when the place cannot take it.
    void save_to(const std::filesystem::path& destination) {
        // name_ is set before staging, so failure reports, here or later in on_failed, can name
        // the file.
        name_ = destination.filename().string();
        auto staged = StagedDownload::create(destination);
        if (!staged) {
            report_failure(window_of(download_.get()), name_.c_str(), staged.error().c_str());
            webkit_download_cancel(download_.get());
            return;
        }
        staged_.emplace(std::move(*staged));
        // WebKit writes to the staged path, never to the destination; the destination changes only
        // at commit.
        webkit_download_set_destination(download_.get(), staged_->writing_path().c_str());
    }

    static void on_failed(WebKitDownload*, GError* error, gpointer data) {
        auto* self = static_cast<SavingDownload*>(data);
        self->failed_ = true;
        // Without staged_ no place was chosen, and save_to has already reported a staging failure.
        // Only failures during writing are shown here, and a user cancellation is not one of them.
        if (self->staged_ && !g_error_matches(error, WEBKIT_DOWNLOAD_ERROR,
                                              WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
            report_failure(window_of(self->download_.get()), self->name_.c_str(),
                           error != nullptr ? error->message : "The download failed.");
        }
    }

    static void on_finished(WebKitDownload*, gpointer data) {
        auto* self = static_cast<SavingDownload*>(data);
        // finished also follows failed, so failed_ keeps a failed download from being committed;
        // the StagedDownload's destructor then removes the partial file.
        if (!self->failed_ && self->staged_) {
            Status saved;
            try {
                saved = self->staged_->commit();
            } catch (...) {
                // An exception from commit is turned into a report, so nothing unwinds into
                // WebKit.
                saved = failure("Nivra ran out of memory while saving the file.");
            }
            if (!saved) {
                report_failure(window_of(self->download_.get()), self->name_.c_str(),
                               saved.error().c_str());
            }
        }
        // Removes what is left of an unfinished file.
        delete self;
    }

    void close_chooser() {
        if (chooser_ == nullptr) {
            return;
        }
        // The handlers are removed before destroy, so no response can reach this object during
        // teardown.
        g_signal_handlers_disconnect_by_data(chooser_, this);
        gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(chooser_));
        g_object_unref(std::exchange(chooser_, nullptr));
    }

    GObjectPtr<WebKitDownload> download_;
    std::optional<std::filesystem::path> folder_;
    GtkFileChooserNative* chooser_ = nullptr;
    std::optional<StagedDownload> staged_;
    std::string name_;  // shown in failure reports
    bool failed_ = false;
};

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
    const auto* rules = static_cast<const DownloadRules*>(data);
    try {
        const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
        // Anything that is not a blob made by the app's own pages is cancelled before any file is
        // chosen or written.
        if (uri == nullptr || !is_own_blob(uri, rules->page_prefixes)) {
            webkit_download_cancel(download);
            return;
        }
        SavingDownload::start(download, rules->folder);
    } catch (...) {
        webkit_download_cancel(download);
    }
}

}  // namespace

void handle_downloads(WebKitWebContext* context, DownloadRules rules) {
    // g_object_set_data_full ties the rules' lifetime to the context, so the pointer given to the
    // handler stays valid for as long as the context can emit download-started.
    auto* owned = new DownloadRules(std::move(rules));
    g_object_set_data_full(G_OBJECT(context), "nivra-download-rules", owned,
                           [](gpointer data) { delete static_cast<DownloadRules*>(data); });
    g_signal_connect(context, "download-started", G_CALLBACK(&on_download_started), owned);
}

}  // namespace nivra::shell
