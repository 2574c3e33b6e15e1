#pragma once

#include <utility>

#include "bridge/main_loop.hpp"
#include "workers/serial_executor.hpp"

namespace nivra::bridge {

// Runs `work` on the store thread, then hands its result to `then` on the
// main loop. `then` travels by move, never copied, so whatever it holds of
// the toolkit is released on the main thread. `work` must not throw (wrap it
// in `guarded`), or `then` would never run. False when the store thread has
// shut down: nothing runs then, since no window is left to answer.
template <class Work, class Then>
[[nodiscard]] bool run_on_store_thread(SerialExecutor& store_thread, MainLoop& main_loop, Work work,
                                       Then then) {
    return store_thread.post(
        [&main_loop, work = std::move(work), then = std::move(then)]() mutable {
            main_loop.post(
                [then = std::move(then), result = work()]() mutable { then(std::move(result)); });
        });
}

}  // namespace nivra::bridge
