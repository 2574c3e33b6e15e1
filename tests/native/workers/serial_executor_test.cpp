#include "workers/serial_executor.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace nivra {
namespace {

using namespace std::chrono_literals;

// Tasks posted from several threads at once (and from a task) run one at a
// time on one thread of their own, each poster's in its order.
TEST(SerialExecutor, RunsTasksOneAtATimeInPostOrderOnItsThread) {
    constexpr int posters = 3;
    constexpr int per_poster = 300;
    std::mutex mutex;
    std::vector<std::vector<int>> seen(posters + 1);
    std::vector<std::thread::id> threads;
    int inside = 0;
    int most_inside = 0;
    {
        SerialExecutor executor;
        const auto task = [&](int poster, int i) {
            return [&, poster, i] {
                {
                    const std::lock_guard lock(mutex);
                    most_inside = std::max(most_inside, ++inside);
                    seen[poster].push_back(i);
                    threads.push_back(std::this_thread::get_id());
                }
                std::this_thread::yield();
                const std::lock_guard lock(mutex);
                --inside;
            };
        };
        std::vector<std::jthread> sending;
        for (int poster = 0; poster < posters; ++poster) {
            sending.emplace_back([&, poster] {
                for (int i = 0; i < per_poster; ++i) {
                    ASSERT_TRUE(executor.post(task(poster, i)));
                }
            });
        }
        sending.clear();
        // A task posting more: they run after what was already queued.
        std::promise<void> reposted;
        ASSERT_TRUE(executor.post([&] {
            for (int i = 0; i < 3; ++i) {
                ASSERT_TRUE(executor.post(task(posters, i)));
            }
            ASSERT_TRUE(executor.post([&] { reposted.set_value(); }));
        }));
        ASSERT_EQ(reposted.get_future().wait_for(10s), std::future_status::ready);
    }
    EXPECT_EQ(most_inside, 1);
    ASSERT_EQ(threads.size(), static_cast<std::size_t>(posters * per_poster + 3));
    EXPECT_NE(threads.front(), std::this_thread::get_id());
    EXPECT_EQ(std::count(threads.begin(), threads.end(), threads.front()),
              static_cast<std::ptrdiff_t>(threads.size()));
    for (int poster = 0; poster <= posters; ++poster) {
        const auto& order = seen[poster];
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << "poster " << poster;
        EXPECT_EQ(order.size(), static_cast<std::size_t>(poster < posters ? per_poster : 3));
    }
}

// Shutting down waits for the task under way and runs the ones queued behind
// it; later work is refused and never runs.
TEST(SerialExecutor, ShutdownFinishesWhatWasPostedThenRefuses) {
    SerialExecutor executor;
    std::promise<void> started;
    std::promise<void> release;
    std::vector<int> ran;  // touched only by tasks, read after shutdown
    ASSERT_TRUE(executor.post([&] {
        started.set_value();
        release.get_future().wait();
        ran.push_back(1);
    }));
    ASSERT_TRUE(executor.post([&] { ran.push_back(2); }));
    started.get_future().wait();

    auto closing = std::async(std::launch::async, [&] { executor.shutdown(); });
    EXPECT_EQ(closing.wait_for(100ms), std::future_status::timeout) << "did not wait for the task";
    release.set_value();
    ASSERT_EQ(closing.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));

    bool ran_late = false;
    EXPECT_FALSE(executor.post([&] { ran_late = true; }));
    executor.shutdown();  // again: nothing
    EXPECT_FALSE(ran_late);
}

// A task that does not return (a hung disk) keeps a bounded shutdown from
// waiting for ever; the thread then still runs, and the task can finish.
TEST(SerialExecutor, ABoundedShutdownGivesUpOnATaskThatDoesNotReturn) {
    SerialExecutor executor;
    std::promise<void> release;
    std::promise<void> started;
    ASSERT_TRUE(executor.post([&] {
        started.set_value();
        release.get_future().wait();
    }));
    started.get_future().wait();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(executor.shutdown_within(100ms));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_FALSE(executor.post([] {}));
    release.set_value();
    EXPECT_TRUE(executor.shutdown_within(10s));
}

TEST(SerialExecutor, ATaskThatThrowsDoesNotStopTheNext) {
    SerialExecutor executor;
    std::promise<int> next;
    ASSERT_TRUE(executor.post([] { throw std::runtime_error("broken"); }));
    ASSERT_TRUE(executor.post([&] { next.set_value(7); }));
    auto value = next.get_future();
    ASSERT_EQ(value.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(value.get(), 7);
}

}  // namespace
}  // namespace nivra
