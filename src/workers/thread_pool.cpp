/*
 * Grows a pool of worker threads on demand. submit queues a task and, when more tasks are queued
 * than workers are idle, adds a worker, up to max_workers_. Each worker counts itself in idle_
 * while it waits and in running_ while it runs a task outside the lock; busy reads both. stop
 * clears the queue, requests the stop token and joins every worker, so queued tasks never run
 * after it.
 */
#include "workers/thread_pool.hpp"

#include <algorithm>
#include <system_error>

#include "common/callback_guard.hpp"

namespace nivra {

ThreadPool::ThreadPool(std::size_t max_workers)
    : max_workers_(std::max<std::size_t>(max_workers, 1)) {
    // workers_ only grows under mutex_, which is the contract add_worker also relies on.
    const std::lock_guard lock(mutex_);
    workers_.emplace_back([this] { work(); });
}

bool ThreadPool::add_worker() {
    if (workers_.size() >= max_workers_) {
        return false;
    }
    try {
        workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        return false;  // the task waits for a worker that is already there
    }
    return true;
}

ThreadPool::~ThreadPool() { stop(); }

void ThreadPool::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    stop_.request_stop();
    wake_.notify_all();
    for (auto& worker : workers_) {
        if (worker.joinable()) {
            worker.join();
        }
    }
}

void ThreadPool::submit(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
        queue_.push_back(std::move(task));
        // For example, 3 queued tasks and 2 idle workers add one worker. If a thread cannot be
        // started, the task stays queued for an existing worker.
        if (queue_.size() > idle_) {
            add_worker();
        }
    }
    wake_.notify_one();
}

bool ThreadPool::busy() const {
    std::lock_guard lock(mutex_);
    return running_ > 0 || !queue_.empty();
}

void ThreadPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        --idle_;
        // stopping_ is checked before the queue, so a worker exits even while tasks remain.
        if (stopping_) {
            return;
        }
        auto task = std::move(queue_.front());
        queue_.pop_front();
        ++running_;
        lock.unlock();
        guarded("a worker task", task);
        task = nullptr;  // what it holds goes before the pool counts it done
        lock.lock();
        --running_;
    }
}

}  // namespace nivra
