#include "app/single_instance.hpp"

#include <gtk/gtk.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "common/identity.hpp"

namespace nivra::app {

namespace {

// A later start's activation: the window comes to the front (on a desktop
// with focus-stealing prevention, with the starting launcher's token).
void present_windows(GtkApplication* application, gpointer /*unused*/) {
    for (GList* item = gtk_application_get_windows(application); item != nullptr;
         item = item->next) {
        gtk_window_present(GTK_WINDOW(item->data));
    }
}

// Registers with the session bus. A later start asks the running one for its
// actions, which waits on that process's main thread; it gives up after a
// while rather than hang behind a window that cannot answer.
bool register_in_time(GApplication* application) {
    constexpr auto patience = std::chrono::seconds(5);
    GCancellable* cancellable = g_cancellable_new();
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!finished.wait_for(lock, patience, [&] { return done; })) {
            g_cancellable_cancel(cancellable);
        }
    });
    GError* error = nullptr;
    const bool registered = g_application_register(application, cancellable, &error) != FALSE;
    g_clear_error(&error);
    {
        const std::lock_guard lock(mutex);
        done = true;
    }
    finished.notify_one();
    watchdog.join();
    g_object_unref(cancellable);
    return registered;
}

}  // namespace

Result<Role> claim_instance(Uniqueness uniqueness) {
    const std::string name(identity::product_name);
    const std::string executable(identity::executable);
    const std::string identifier(identity::identifier);
    // Before the display opens: the window class ("nivra", "Nivra") is what
    // docks match against the desktop entry's StartupWMClass.
    g_set_prgname(executable.c_str());
    g_set_application_name(name.c_str());
    gdk_set_program_class(name.c_str());
    if (gtk_init_check(nullptr, nullptr) == FALSE) {
        return failure("cannot open a window: no display is available (is DISPLAY set?)");
    }

    if (uniqueness == Uniqueness::PerProcess) {
        // No application object: its start-up looks for a session manager
        // and, without one, waits for the desktop portal to start, which in
        // a bare test session can take longer than the window itself.
        return Role::Primary;
    }

    // Lives as long as the process; the window adds itself to it, which also
    // tells the desktop which application the window belongs to.
    GtkApplication* application =
        gtk_application_new(identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS);
    g_signal_connect(application, "activate", G_CALLBACK(&present_windows), nullptr);
    if (!register_in_time(G_APPLICATION(application))) {
        // A running Nivra that does not answer (its window busy, say, behind
        // a keyring prompt) or a broken bus: go on without the application
        // object; the data directory's lock decides whether this start runs.
        g_application_set_default(nullptr);
        g_object_unref(application);
        return Role::Primary;
    }
    if (!g_application_get_is_remote(G_APPLICATION(application))) {
        return Role::Primary;
    }
    g_application_activate(G_APPLICATION(application));
    // The activation is only queued on the bus; send it before exiting.
    if (GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(application))) {
        g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    }
    return Role::HandedOver;
}

}  // namespace nivra::app
