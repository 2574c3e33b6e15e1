#pragma once

#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <type_traits>

namespace nivra {

namespace detail {

// One line on standard error: the only trace a failure inside a callback
// leaves when it has nobody to answer.
inline void report_escape(const char* where) noexcept {
    const char* what = "unknown exception";
    try {
        throw;
    } catch (const std::exception& error) {
        what = error.what();
    } catch (...) {  // NOLINT(bugprone-empty-catch): `what` already says so
    }
    (void)std::fprintf(stderr, "nivra: %s failed: %s\n", where, what);
    (void)std::fflush(stderr);
}

}  // namespace detail

// The one wrapper around code that C calls back into: toolkit signals, idle
// sources, page requests, the HTTP client's callbacks, worker threads. An
// exception must never unwind through C frames; one that escapes `body` is
// written as a line to standard error and `fallback` runs instead, so the
// caller still gets its answer (an error reply, an aborted transfer). Should
// the fallback throw as well, the result is a value-initialised one.
template <class Body, class Fallback>
auto guarded(const char* where, Body&& body, Fallback&& fallback) noexcept
    -> std::invoke_result_t<Body&> {
    using Value = std::invoke_result_t<Body&>;
    static_assert(std::is_convertible_v<std::invoke_result_t<Fallback&>, Value> ||
                  std::is_void_v<Value>);
    try {
        return std::invoke(body);
    } catch (...) {
        detail::report_escape(where);
    }
    try {
        return std::invoke(fallback);
    } catch (...) {
        detail::report_escape(where);
    }
    if constexpr (!std::is_void_v<Value>) {
        return Value{};
    }
}

// For callbacks with nothing to answer: the escape is only reported.
template <class Body>
void guarded(const char* where, Body&& body) noexcept {
    guarded(where, std::forward<Body>(body), [] {});
}

}  // namespace nivra
