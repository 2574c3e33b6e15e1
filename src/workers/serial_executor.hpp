#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace nivra {

// One thread of its own that runs posted tasks one at a time, in the order
// they were posted: the store's thread, where the data file and its key are
// read and written, so that the window's thread never waits on a disk sync or
// a keyring round trip.
//
// Threading contract:
// - `post` from any thread, a task of this executor included (the new task
//   runs after everything already posted). A task sees all that its poster
//   did before posting it.
// - Tasks never run at the same time as each other, and always on the
//   executor's thread. They must not touch the toolkit (GTK, WebKit): what a
//   task has for the window goes back through `MainLoop::post`, and nothing
//   the toolkit owns may be destroyed by a task (move such things into the
//   work posted back instead of copying them).
// - A task that throws is reported on standard error; the next one runs.
// - `shutdown` takes no more work and waits until every task posted before it
//   has run to its end: a save under way or queued is written whole. It is
//   called from any thread but the executor's own. `shutdown_within` gives
//   up after a while on a task that does not return (a hung disk): the
//   thread then still runs, and the caller ends the process rather than
//   destroy what that task uses.
class SerialExecutor {
  public:
    // Starts the thread; throws std::system_error when none can be started.
    SerialExecutor();
    // Shuts down if `shutdown()` was not called.
    ~SerialExecutor();
    SerialExecutor(const SerialExecutor&) = delete;
    SerialExecutor& operator=(const SerialExecutor&) = delete;

    // False once shutdown has begun: the task is then dropped unrun, on the
    // caller's thread.
    [[nodiscard]] bool post(std::function<void()> task);

    // Runs what was posted, then ends the thread. Calling it again does nothing.
    void shutdown();
    // The same, waiting at most `limit`; false when the thread is still
    // running then (see above).
    [[nodiscard]] bool shutdown_within(std::chrono::milliseconds limit);

  private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable ended_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    bool ended_work_ = false;
    std::thread thread_;  // last: starts once everything it uses exists
};

}  // namespace nivra
