/*
 * Runs posted tasks one at a time on a single thread it owns. post and both shutdown methods share
 * queue_ and stopping_ under mutex_. work takes the front task and runs it through guarded with
 * the lock released. The worker ends only once stopping_ is set and the queue is empty, so every
 * task posted before shutdown runs. ended_work_ and ended_ let shutdown_within wait with a time
 * limit instead of joining blindly.
 */
#include "workers/serial_executor.hpp"

#include <utility>

#include "common/callback_guard.hpp"

namespace nivra {

SerialExecutor::SerialExecutor() : thread_([this] { work(); }) {}

SerialExecutor::~SerialExecutor() { shutdown(); }

bool SerialExecutor::post(std::function<void()> task) {
    {
        const std::lock_guard lock(mutex_);
        if (stopping_) {
            return false;
        }
        queue_.push_back(std::move(task));
    }
    wake_.notify_one();
    return true;
}

void SerialExecutor::shutdown() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) {
        thread_.join();
    }
}

bool SerialExecutor::shutdown_within(std::chrono::milliseconds limit) {
    {
        std::unique_lock lock(mutex_);
        stopping_ = true;
        wake_.notify_one();
        // The predicate reads ended_work_, which work sets under this same mutex, so a spurious
        // wake or a thread that already ended is handled.
        if (!ended_.wait_for(lock, limit, [this] { return ended_work_; })) {
            return false;
        }
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    return true;
}

void SerialExecutor::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) {
            // Stopping, and everything posted before has run.
            ended_work_ = true;
            ended_.notify_all();
            return;
        }
        auto task = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        guarded("a store-thread task", task);
        task = nullptr;  // what it holds goes before the next task starts
        lock.lock();
    }
}

}  // namespace nivra
