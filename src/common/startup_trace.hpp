#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The clock of the start-up benchmark: the moments start-up's steps end, in
// wall-clock nanoseconds so they line up with the benchmark's own clock and
// with the page's `performance.timeOrigin`. Off unless the benchmark asked
// for it (NIVRA_STARTUP_PROBE), and then only a lock and a push per step.
namespace nivra::startup_trace {

struct Mark {
    std::string step;
    long long at_ns;
};

namespace detail {
inline std::atomic<bool> enabled{false};
inline std::mutex mutex;
inline std::vector<Mark> marks;
}  // namespace detail

inline long long wall_clock_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

inline void enable() { detail::enabled.store(true, std::memory_order_relaxed); }

inline bool enabled() { return detail::enabled.load(std::memory_order_relaxed); }

// Any thread.
inline void mark(std::string_view step) noexcept {
    if (!enabled()) {
        return;
    }
    const long long now = wall_clock_ns();
    try {
        const std::lock_guard lock(detail::mutex);
        detail::marks.push_back({std::string(step), now});
    } catch (...) {  // NOLINT(bugprone-empty-catch): a lost mark only thins the benchmark
    }
}

// Any thread; the marks so far, in the order they were taken.
inline std::vector<Mark> marks() {
    const std::lock_guard lock(detail::mutex);
    return detail::marks;
}

}  // namespace nivra::startup_trace
