#include "app/app.hpp"

#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/document_route.hpp"
#include "app/instance_lock.hpp"
#include "app/options.hpp"
#include "app/single_instance.hpp"
#include "app/wiring.hpp"
#include "bridge/bridge.hpp"
#include "bridge/bridge_script.hpp"
#include "bridge/event_channel.hpp"
#include "bridge/host_commands.hpp"
#include "bridge/save_bodies.hpp"
#include "bridge/snapshot_commands.hpp"
#include "common/callback_guard.hpp"
#include "common/startup_trace.hpp"
#include "shell/csp.hpp"
#include "shell/identity.hpp"
#include "shell/page_files.hpp"
#include "shell/web_window.hpp"
#include "store/data_directory.hpp"
#include "workers/serial_executor.hpp"
#include "workers/thread_pool.hpp"

namespace nivra {

namespace {

constexpr int failed_status = 101;
constexpr int already_running_status = 1;
constexpr std::size_t context_stack_size = std::size_t{8} << 20U;
// Model downloads and chats block their worker for minutes; the pool starts
// workers as they are needed, up to this many, so requests already waiting on
// a slow server never hold up the next ones.
constexpr std::size_t worker_count = 64;
constexpr const char* dev_server_url = "http://127.0.0.1:5173/";
// How long closing waits for the store thread to finish what it was handed;
// a 50 MB save takes about a second.
constexpr std::chrono::seconds store_closing_limit{10};

#ifdef NIVRA_DEV_SERVER_OPTION
constexpr DevServer dev_server = DevServer::Available;
#else
constexpr DevServer dev_server = DevServer::Unavailable;
#endif

// Start-up failures, and the one line naming the document's route, are all
// Nivra ever writes to standard error.
void say(FILE* stream, const std::string& text) {
    // Nothing useful remains to be done when the terminal is gone.
    (void)std::fputs(text.c_str(), stream);
    (void)std::fflush(stream);
}

// What start-up prepares before the window exists.
struct AppContext {
    std::span<const page::EmbeddedFile> files;
    std::string token;
};

Result<AppContext> build_context() {
    const auto files = page::embedded_files();
    const auto entry = page::resolve(files, "/");
    if (!entry || entry->path != "index.html") {
        return failure("the embedded page has no index.html");
    }
    if (auto document = page::decompress(*entry); !document) {
        return failure(document.error());
    }
    auto token = bridge::random_token();
    if (!token) {
        return failure(token.error());
    }
    return AppContext{files, std::move(*token)};
}

// Builds the context on a thread with an 8 MiB stack and waits for it.
Result<AppContext> build_context_on_large_stack() {
    struct Job {
        std::optional<Result<AppContext>> result;
    } job;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, context_stack_size);
    pthread_t thread{};
    const int error = pthread_create(
        &thread, &attributes,
        [](void* data) noexcept -> void* {
            guarded("building the application context",
                    [data] { static_cast<Job*>(data)->result = build_context(); });
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        say(stderr,
            std::string("unable to create thread with 8MiB stack: ") + std::strerror(error) + "\n");
        std::exit(failed_status);
    }
    pthread_join(thread, nullptr);
    if (!job.result) {
        return failure("the start-up thread ended without a context");
    }
    return std::move(*job.result);
}

int stop(const std::string& description) {
    say(stderr, "error while running Nivra: " + description + "\n");
    return failed_status;
}

// The start-up benchmark's marks of one command: when the page asked, and
// when it was answered.
bridge::Reply traced(const nlohmann::json& message, bridge::Reply reply) {
    const auto name = message.is_object() ? message.value("command", nlohmann::json()) : nullptr;
    if (!name.is_string()) {
        return reply;
    }
    const auto command = name.get<std::string>();
    startup_trace::mark("page asked " + command);
    return [command, reply = std::move(reply)](Result<nlohmann::json> result) {
        startup_trace::mark("answered " + command);
        reply(std::move(result));
    };
}

}  // namespace

int run(int argc, char** argv, const StartupWatch& watch) {
    if (watch.trace) {
        startup_trace::enable();
    }
    startup_trace::mark("run");
    const char* permit = std::getenv(automation_variable);
    const bool automation_permitted = permit != nullptr && std::string_view(permit) == "1";
    auto options = parse_options(std::span<const char* const>(argv + 1, argc - 1),
                                 automation_permitted, dev_server);
    if (!options) {
        say(stderr, "nivra: " + options.error() + "\n" + usage(dev_server));
        return 2;
    }
    if (options->show_version) {
        say(stdout,
            std::string(identity::product_name) + " " + std::string(identity::version) + "\n");
        return 0;
    }
    if (options->show_help) {
        say(stdout, usage(dev_server));
        return 0;
    }

    auto context = build_context_on_large_stack();
    if (!context) {
        say(stderr,
            "the generated application context failed during creation: " + context.error() + "\n");
        return failed_status;
    }
    startup_trace::mark("context built");
    // One Nivra per session: a second start shows the running window and
    // leaves. Processes that cannot see each other (no shared session bus)
    // meet at the data directory's lock, which the first one holds until it
    // ends, so two of them never write the same file.
    auto role = app::claim_instance(options->automation ? app::Uniqueness::PerProcess
                                                        : app::Uniqueness::PerSession);
    if (!role) {
        return stop(role.error());
    }
    if (*role == app::Role::HandedOver) {
        return 0;
    }
    startup_trace::mark("instance claimed");
    auto data_directory = store::application_data_directory();
    if (!data_directory) {
        return stop(data_directory.error());
    }
    auto lock = app::InstanceLock::acquire(*data_directory);
    if (!lock) {
        say(stderr, lock.error().text + "\n");
        return lock.error().kind == app::LockFailure::AlreadyRunning ? already_running_status
                                                                     : failed_status;
    }
    startup_trace::mark("data directory locked");

    MainLoop& main_loop = shell::toolkit_main_loop();
    // Model requests watch the pool's stop token, so closing the window ends
    // even a download that would never finish.
    ThreadPool pool(worker_count);
    // The data file and its key are read and written here, one step at a
    // time, never on the window's thread.
    SerialExecutor store_thread;
    auto handlers = wire_commands(pool.stop_token());
    if (!handlers) {
        return stop(handlers.error());
    }
    // The keyring lookup, the file read and the decryption run while the
    // window and its page start; the page's load_data waits for the rest.
    (void)store_thread.post(std::move(handlers->store.load_early));
    bridge::SaveBodies save_bodies(context->token, std::move(handlers->store.store_save),
                                   std::move(handlers->store.saved));
    auto commands =
        host_commands(storage_commands(handlers->store, save_bodies), std::move(handlers->ollama));
    // Snapshots of the data file.
    for (auto& command : snapshot_commands(std::move(handlers->store.snapshots))) {
        commands.push_back(std::move(command));
    }
    // The recovery code and the lost-key start.
    for (auto& command : key_commands(std::move(handlers->store.keys))) {
        commands.push_back(std::move(command));
    }
    if (options->automation) {
        for (auto& command : test_commands()) {
            commands.push_back(std::move(command));
        }
    }

    std::unique_ptr<shell::WebWindow> window;
    EventChannel events(main_loop, [&](const nlohmann::json& batch) {
        if (window) {
            window->evaluate(bridge::event_delivery_script(context->token, batch));
        }
    });
    bridge::Bridge bridge(context->token, std::move(commands), main_loop, pool, store_thread,
                          events);

    shell::WindowConfig config;
    config.start_uri = page::origin;
    config.allowed_prefixes = {std::string(page::origin)};
    config.bridge_patterns = {std::string(page::origin) + "*"};
    if (options->dev_server) {
        config.start_uri = dev_server_url;
        config.allowed_prefixes.emplace_back(dev_server_url);
        // Script patterns carry no port; navigation above already pins it.
        config.bridge_patterns.emplace_back("http://127.0.0.1/*");
    }
    config.files = context->files;
    config.html_policy = csp::production;
    config.bridge_script =
        bridge::page_script(context->token, options->automation ? bridge::ChannelForTests::Exposed
                                                                : bridge::ChannelForTests::Hidden);
    config.automation = options->automation ? shell::Automation::On : shell::Automation::Off;
    const auto harness = automation_environment(
        *options, [](const char* name) -> const char* { return std::getenv(name); });
    if (harness.download_folder) {
        config.download_folder = *harness.download_folder;
    }
    if (options->automation && !harness.window_dialogs) {
        config.script_dialogs = shell::ScriptDialogs::ForWebDriver;
    }
    config.save_bodies = save_bodies_on_store_thread(save_bodies, store_thread, main_loop);
    std::error_code no_program;
    const auto route =
        choose_document_route(std::filesystem::read_symlink("/proc/self/exe", no_program),
                              !options->dev_server, harness.without_extension);
    say(stderr, route.description + "\n");
    if (route.extension_directory) {
        // The extension's loads are the bridge's load_data, in the same order
        // on the store thread and behind the same token check.
        config.document_channel = shell::DocumentChannelConfig{
            *route.extension_directory, context->token, [&bridge](std::string token, auto answer) {
                bridge.receive({{"token", std::move(token)},
                                {"command", "load_data"},
                                {"args", nlohmann::json::object()}},
                               std::move(answer));
            }};
    }

    if (!watch.page_script.empty()) {
        config.probe_script = watch.page_script;
        config.on_probe_report = watch.on_page_report;
    }
    auto opened = shell::open_window(
        std::move(config), [&bridge, &watch](nlohmann::json message, bridge::Reply reply) {
            if (watch.on_page_message) {
                watch.on_page_message();
            }
            if (startup_trace::enabled()) {
                reply = traced(message, std::move(reply));
            }
            bridge.receive(std::move(message), std::move(reply));
        });
    if (!opened) {
        return stop(opened.error());
    }
    window = std::move(*opened);
    window->run();
    // Tasks still running are told to stop and awaited before anything they
    // use goes; their answers have no page left to reach. The store thread
    // first finishes what the page handed it, so a save under way or queued
    // is written whole.
    pool.stop();
    if (!store_thread.shutdown_within(store_closing_limit)) {
        // A store step that does not return (a hung disk) must not keep an
        // invisible Nivra holding the data folder. Ending here leaves the
        // data file whole, old or new: it is only ever replaced whole.
        std::_Exit(0);
    }
    window.reset();
    return 0;
}

}  // namespace nivra
