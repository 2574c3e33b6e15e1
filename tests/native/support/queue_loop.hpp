#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "bridge/main_loop.hpp"

namespace nivra::testing {

// A main loop the test drives by hand: posted work runs on the test's thread
// inside `run_until`.
class QueueLoop final : public MainLoop {
  public:
    void post(std::function<void()> task) override {
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        posted_.notify_all();
    }
    // Runs posted tasks until `done` holds (or a generous time passes).
    template <class Predicate>
    void run_until(Predicate done) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < give_up) {
            std::unique_lock lock(mutex_);
            posted_.wait_until(lock, give_up, [this] { return !tasks_.empty(); });
            while (!tasks_.empty()) {
                auto task = std::move(tasks_.front());
                tasks_.pop_front();
                lock.unlock();
                task();
                lock.lock();
            }
        }
    }

  private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> tasks_;
};

}  // namespace nivra::testing
