// Runs one script in a bare JavaScriptCore context, the engine behind the
// desktop webview, so that page code can be measured without a window.
// The script sees `print(text)`, `now()` (monotonic milliseconds),
// `cpuNow()` (this process's CPU time in milliseconds, which a busy machine
// disturbs less than the clock), `threadCpuNow()` (the CPU time of the thread
// running the script alone, without the engine's helper threads) and
// `scriptArgs` (the arguments after the script's path).
//
//   jsc-run <script.js> [arguments...]

#include <glib.h>
#include <jsc/jsc.h>

#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include "common/glib_ptr.hpp"
#include "common/result.hpp"

namespace {

using nivra::GObjectPtr;
using nivra::GText;

void print_line(const char* text, gpointer /*unused*/) {
    std::cout << (text != nullptr ? text : "") << std::endl;
}

double monotonic_ms(gpointer /*unused*/) {
    return static_cast<double>(g_get_monotonic_time()) / 1000.0;
}

double cpu_ms(clockid_t clock) {
    timespec spent{};
    clock_gettime(clock, &spent);
    return static_cast<double>(spent.tv_sec) * 1000.0 + static_cast<double>(spent.tv_nsec) / 1e6;
}

double process_cpu_ms(gpointer /*unused*/) { return cpu_ms(CLOCK_PROCESS_CPUTIME_ID); }

double thread_cpu_ms(gpointer /*unused*/) { return cpu_ms(CLOCK_THREAD_CPUTIME_ID); }

nivra::Result<std::string> read_script(const char* path) {
    gchar* contents = nullptr;
    gsize length = 0;
    GError* error = nullptr;
    if (!g_file_get_contents(path, &contents, &length, &error)) {
        std::string message = std::string("Could not read the script: ") + error->message + ".";
        g_error_free(error);
        return nivra::failure(message);
    }
    const GText owned(contents);
    return std::string(owned.get(), length);
}

void define_globals(JSCContext* context, int argc, char** argv) {
    GObjectPtr<JSCValue> print(jsc_value_new_function(
        context, "print", G_CALLBACK(print_line), nullptr, nullptr, G_TYPE_NONE, 1, G_TYPE_STRING));
    jsc_context_set_value(context, "print", print.get());

    GObjectPtr<JSCValue> now(jsc_value_new_function(context, "now", G_CALLBACK(monotonic_ms),
                                                    nullptr, nullptr, G_TYPE_DOUBLE, 0));
    jsc_context_set_value(context, "now", now.get());

    GObjectPtr<JSCValue> cpu_now(jsc_value_new_function(
        context, "cpuNow", G_CALLBACK(process_cpu_ms), nullptr, nullptr, G_TYPE_DOUBLE, 0));
    jsc_context_set_value(context, "cpuNow", cpu_now.get());

    GObjectPtr<JSCValue> thread_cpu_now(jsc_value_new_function(
        context, "threadCpuNow", G_CALLBACK(thread_cpu_ms), nullptr, nullptr, G_TYPE_DOUBLE, 0));
    jsc_context_set_value(context, "threadCpuNow", thread_cpu_now.get());

    std::vector<char*> arguments(argv + 2, argv + argc);
    arguments.push_back(nullptr);
    GObjectPtr<JSCValue> script_args(jsc_value_new_array_from_strv(context, arguments.data()));
    jsc_context_set_value(context, "scriptArgs", script_args.get());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: jsc-run <script.js> [arguments...]\n";
        return 2;
    }
    auto script = read_script(argv[1]);
    if (!script) {
        std::cerr << script.error() << '\n';
        return 1;
    }
    GObjectPtr<JSCContext> context(jsc_context_new());
    define_globals(context.get(), argc, argv);
    GObjectPtr<JSCValue> result(jsc_context_evaluate_with_source_uri(
        context.get(), script->data(), static_cast<gssize>(script->size()), argv[1], 1));
    if (JSCException* exception = jsc_context_get_exception(context.get())) {
        const GText report(jsc_exception_report(exception));
        std::cerr << report.get() << '\n';
        return 1;
    }
    return 0;
}
