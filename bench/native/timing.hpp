#pragma once

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

// The clock and the median of the native benchmarks.
namespace nivra::bench {

using Clock = std::chrono::steady_clock;

inline double milliseconds_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs `work` and returns how long it took.
template <class Work>
double time_ms(Work&& work) {
    const auto start = Clock::now();
    std::forward<Work>(work)();
    return milliseconds_since(start);
}

inline double median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

}  // namespace nivra::bench
