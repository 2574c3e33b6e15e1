#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace nivra {

// Runs tasks on worker threads. A worker is added whenever a task arrives and
// none is free, up to `max_workers`; further tasks wait for a free one. Model
// requests hold their worker while they wait on the server, so a fixed few
// would queue every later request behind the slow ones. A task that throws is
// reported on standard error and the worker goes on. Tasks that may take long
// (a model download has no time limit) watch `stop_token()` and end early once
// it is requested, so that stopping the pool never waits on the network.
class ThreadPool {
  public:
    // Starts one worker at once; throws when no thread can be started.
    explicit ThreadPool(std::size_t max_workers);
    // Stops the pool if `stop()` was not called.
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Any thread. After `stop()` the task is dropped without running.
    void submit(std::function<void()> task);
    // True while a task is queued or running.
    bool busy() const;
    // Any thread; requested by `stop()`.
    [[nodiscard]] std::stop_token stop_token() const { return stop_.get_token(); }
    // Tells the running tasks to stop, drops the queued ones and waits until
    // every worker has ended. Not from a task; calling it again does nothing.
    void stop();

  private:
    void work();

    // Under `mutex_`; false when no more can be started.
    bool add_worker();

    const std::size_t max_workers_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    std::size_t running_ = 0;
    std::size_t idle_ = 0;
    bool stopping_ = false;
    std::stop_source stop_;
    std::vector<std::thread> workers_;
};

}  // namespace nivra
