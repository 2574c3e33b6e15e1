// Drives the download command over a test server's progress stream and prints
// "lines seconds cpu_seconds peak_rss_kib" for bench/pull.sh.
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "ollama/gateway.hpp"

// Pulls "bench" from the endpoint given as the only argument, timing the whole stream and counting
// each progress line the callback receives.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s ENDPOINT\n", argv[0]);
        return 2;
    }
    std::uint64_t lines = 0;
    std::uint64_t last_completed = 0;
    const auto start = std::chrono::steady_clock::now();
    const auto status = nivra::ollama::Gateway().pull(
        argv[1], "bench", [&](const nivra::ollama::PullProgress& step) {
            ++lines;
            // A step without a completed count keeps the previous one, so the last value seen
            // survives lines that omit it.
            last_completed = step.completed.value_or(last_completed);
        });
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    if (!status) {
        std::fprintf(stderr, "%s\n", status.error().c_str());
        return 1;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // User plus system CPU time: for example, 1 s and 500000 µs make 1.5.
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::printf("%llu %.3f %.3f %ld\n", static_cast<unsigned long long>(lines), wall.count(), cpu,
                usage.ru_maxrss);
    // Succeeds only when the last completed count equals the number of lines received.
    return last_completed == lines ? 0 : 1;
}
