#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace nivra {

// Runs tasks on a fixed set of worker threads. Tasks must not throw.
// Destruction waits for the running tasks; `busy()` lets the caller decide to
// leave instead when a task may take long (a model answer can take minutes).
class ThreadPool {
  public:
    explicit ThreadPool(std::size_t workers);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Any thread.
    void submit(std::function<void()> task);
    // True while a task is queued or running.
    bool busy() const;

  private:
    void work();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    std::size_t running_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace nivra
