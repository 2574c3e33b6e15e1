// Closing the app while a model download runs that never ends: the real
// command table and gateway behind the bridge, against a server that accepts
// the download and never answers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "app/ollama_handlers.hpp"
#include "bridge/bridge.hpp"
#include "bridge/host_commands.hpp"
#include "fake_ollama.hpp"

namespace nivra {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Keeps what is posted and never runs it: the window's loop has ended.
class EndedLoop final : public MainLoop {
  public:
    void post(std::function<void()> /*task*/) override { ++posted; }
    std::atomic<int> posted = 0;
};

TEST(Shutdown, EndsCleanlyDuringADownloadThatNeverFinishes) {
    FakeOllama server("hang");
    EndedLoop loop;
    ThreadPool pool(2);
    SerialExecutor store_thread;
    EventChannel events(loop, [](const json&) {});
    StorageHandlers storage{[] { return Result<std::optional<std::string>>(std::nullopt); },
                            [](std::string_view) { return Status(); }, [] { return Status(); }};
    auto bridge = std::make_unique<bridge::Bridge>(
        "token", host_commands(storage, ollama_handlers(pool.stop_token())), loop, pool,
        store_thread, events);
    bool answered = false;
    bridge->receive({{"token", "token"},
                     {"command", "ollama_pull"},
                     {"args", {{"endpoint", server.endpoint()}, {"model", "m"}}}},
                    [&](const Result<json>&) { answered = true; });
    std::this_thread::sleep_for(300ms);  // the request is under way
    ASSERT_TRUE(pool.busy());

    auto closing = std::async(std::launch::async, [&] { bridge.reset(); });
    EXPECT_EQ(closing.wait_for(10s), std::future_status::ready);
    closing.get();
    EXPECT_FALSE(pool.busy());
    EXPECT_FALSE(answered);
    EXPECT_EQ(loop.posted, 1);  // the answer, queued for a loop that will not run it
}

}  // namespace
}  // namespace nivra
