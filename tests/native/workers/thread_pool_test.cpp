/*
 * Tests ThreadPool with Gate, which holds tasks blocked until opened while counting how many are
 * inside at once and how many got through; the tests check that many blocked tasks run together,
 * that a limit caps them, and that stop ends running work and drops queued work.
 */
#include "workers/thread_pool.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

namespace nivra {
namespace {

using namespace std::chrono_literals;

// Tasks that block until released, as model requests block on the server.
class Gate {
  public:
    // Counts the caller in and records the peak, waking waiters before blocking so wait_inside
    // sees the arrival; once open, it counts itself out and as passed.
    void pass() {
        std::unique_lock lock(mutex_);
        ++inside_;
        most_inside_ = std::max(most_inside_, inside_);
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        --inside_;
        ++passed_;
        changed_.notify_all();
    }
    // True once `count` tasks are inside at the same time (false after 10 s).
    bool wait_inside(std::size_t count) {
        std::unique_lock lock(mutex_);
        // With a predicate, wait_for returns the predicate's value, so false means the count was
        // not reached within 10 s.
        return changed_.wait_for(lock, 10s, [&] { return inside_ >= count; });
    }
    bool wait_passed(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return passed_ >= count; });
    }
    void open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    std::size_t most_inside() {
        const std::lock_guard lock(mutex_);
        return most_inside_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t inside_ = 0;
    std::size_t most_inside_ = 0;
    std::size_t passed_ = 0;
    bool open_ = false;
};

TEST(ThreadPool, RunsTwentyBlockedTasksAtOnce) {
    Gate gate;
    ThreadPool pool(64);
    for (int i = 0; i < 20; ++i) {
        pool.submit([&] { gate.pass(); });
    }
    // The result is held and the gate opened before checking it, so the blocked tasks are released
    // whatever the outcome.
    const bool all_inside = gate.wait_inside(20);
    gate.open();
    EXPECT_TRUE(all_inside);
    EXPECT_TRUE(gate.wait_passed(20));
}

TEST(ThreadPool, BeyondItsLimitTasksWaitForAFreeWorker) {
    Gate gate;
    ThreadPool pool(3);
    // Seven tasks on three workers: four must queue, and a peak of 3 shows no more than the limit
    // ran at once.
    for (int i = 0; i < 7; ++i) {
        pool.submit([&] { gate.pass(); });
    }
    EXPECT_TRUE(gate.wait_inside(3));
    gate.open();
    EXPECT_TRUE(gate.wait_passed(7));
    EXPECT_EQ(gate.most_inside(), 3U);
}

TEST(ThreadPool, StopEndsRunningTasksAndDropsQueuedOnes) {
    ThreadPool pool(1);
    std::mutex mutex;
    std::condition_variable started;
    bool running = false;
    bool queued_ran = false;
    pool.submit([&] {
        {
            const std::lock_guard lock(mutex);
            running = true;
        }
        started.notify_all();
        // The running task polls the pool's stop token every millisecond, so it ends only once
        // stop is requested.
        const auto stop = pool.stop_token();
        while (!stop.stop_requested()) {
            std::this_thread::sleep_for(1ms);
        }
    });
    pool.submit([&] { queued_ran = true; });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(started.wait_for(lock, 10s, [&] { return running; }));
    }
    // The first task is now running and the second is queued behind the single worker; after stop
    // the queued one is expected never to have run, and a submit after stop is expected to leave
    // the pool idle.
    pool.stop();
    EXPECT_FALSE(queued_ran);
    pool.submit([&] { queued_ran = true; });
    EXPECT_FALSE(pool.busy());
}

}  // namespace
}  // namespace nivra
