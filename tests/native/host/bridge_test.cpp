/*
 * Drives the command bridge end to end with fake storage and Ollama handlers. The fixture builds a
 * Bridge over a QueueLoop, a four-worker ThreadPool, a SerialExecutor for storage, an EventChannel
 * that records each delivered batch, and a RequestRegistry held by shared pointer. Tests send JSON
 * messages through receive and run the loop until the answer callback fires. The fake chat handler
 * picks its behaviour by model name, and one promise, released, lets a test hold chats on workers
 * and free them later. The standalone tests at the end build their own bridge to cover shutdown
 * and command bodies that throw.
 */
#include "bridge/bridge.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bridge/host_commands.hpp"
#include "support/queue_loop.hpp"

namespace nivra::bridge {
namespace {

using nlohmann::json;

using nivra::testing::QueueLoop;

// Every accepted message must carry this token exactly; RefusedMessagesRunNothing shows that a
// copy differing only in the case of its last letter is refused.
constexpr const char* token = "0123456789abcdef";

class BridgeTest : public ::testing::Test {
  protected:
    BridgeTest() { rebuild(); }
    // The body runs before any member is destroyed, so a fake chat blocked on release can return
    // before bridge, declared last and so destroyed first, and the pool go away.
    ~BridgeTest() override {
        // Never leave a worker waiting, even when a test failed early.
        if (release.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            released.set_value();
        }
    }

    // Builds the fake handlers and a new Bridge; emplace destroys any bridge the optional already
    // holds before constructing the new one.
    void rebuild() {
        // Load, save and clear act on the stored member, so tests can inspect what a command
        // wrote; an empty optional is what load_data answers as null.
        StorageHandlers storage{[this]() -> Result<std::optional<std::string>> { return stored; },
                                [this](std::string_view text) -> Status {
                                    stored = std::string(text);
                                    return {};
                                },
                                [this]() -> Status {
                                    stored.reset();
                                    return {};
                                }};
        // The first handler answers an empty list, which ollama_models returns in
        // ModelCommandsAnswerFromWorkers; the last three answer fixed objects, the middle one
        // echoing the model name.
        OllamaHandlers ollama{
            [](const std::string&, std::stop_token) -> Result<json> { return json::array(); },
            [](const std::string&, const std::string& model, const PullProgressSink& progress,
               std::stop_token) -> Status {
                // Reports exactly three steps, completed 0, 1 and 2 of a total of 3, before
                // succeeding; the pull tests count on this number and order.
                for (int i = 0; i < 3; ++i) {
                    progress(
                        {{"model", model}, {"status", "step"}, {"completed", i}, {"total", 3}});
                }
                return {};
            },
            [this](const std::string&, const std::string& model, const json&, const json& options,
                   const std::stop_token& stop) -> Result<std::string> {
                {
                    // Chats run on several workers at once.
                    const std::lock_guard lock(options_mutex);
                    // Records the options of whichever chat ran last; a chat sent without options
                    // passes null here.
                    last_options = options;
                }
                // Blocks, ignoring the stop token, until a test or the fixture's destructor sets
                // released.
                if (model == "slow") {
                    release.wait();
                }
                // Polls every 2 ms so that either a stop or the release ends the wait, whichever
                // comes first.
                if (model == "until-stopped") {
                    // Like the gateway: a stopped request fails at once.
                    while (!stop.stop_requested() && release.wait_for(std::chrono::milliseconds(
                                                         2)) != std::future_status::ready) {
                    }
                    // Checked after the loop, so a request released without a stop falls through
                    // and answers normally.
                    if (stop.stop_requested()) {
                        return failure("The request to Ollama was stopped.");
                    }
                }
                if (model == "broken") {
                    return failure("The model failed.");
                }
                // For model m the answer is "answer from m", the text the tests compare against.
                return "answer from " + model;
            },
            [](const std::string&, std::stop_token) -> Result<json> {
                return json{{"version", "0.1"}};
            },
            [](const std::string&, const std::string& model, std::stop_token) -> Result<json> {
                return json{{"model", model}};
            },
            [](const std::string&, std::stop_token) -> Result<json> {
                return json{{"models", json::array()}};
            }};
        // The test-only commands are appended after the host commands, so both sets are reachable
        // through the same bridge.
        auto commands = host_commands(std::move(storage), std::move(ollama));
        for (auto& command : test_commands()) {
            commands.push_back(std::move(command));
        }
        // The registry goes in by shared pointer so a second bridge can be given the same one, as
        // RefusesBadIdsAndStopsForAnotherWindow does.
        bridge.emplace(token, std::move(commands), loop, pool, store_thread, events, requests);
    }

    // Sends one message and runs the loop until it is answered.
    Result<json> call(const json& message) {
        // Stays empty until the answer callback runs, whether receive calls it at once or a later
        // task on the loop does.
        std::optional<Result<json>> answer;
        bridge->receive(message, [&](Result<json> result) { answer = std::move(result); });
        loop.run_until([&] { return answer.has_value(); });
        // Turns a missing answer into a failure text instead of letting value() throw.
        return answer.value_or(failure("no answer"));
    }

    Result<json> command(std::string name, json args) {
        // Wraps the name and arguments in a message carrying the accepted token.
        return call({{"token", token}, {"command", std::move(name)}, {"args", std::move(args)}});
    }

    // The fake store's contents; empty means nothing was saved or it was cleared.
    std::optional<std::string> stored;
    // Guards last_options, which chats on different workers may write at the same time.
    std::mutex options_mutex;
    json last_options;
    // Set once, by a test or by the destructor. It is declared before release, whose initializer
    // takes its future, and the shared future lets every blocked chat wait on the one promise.
    std::promise<void> released;
    std::shared_future<void> release = released.get_future().share();
    // Each entry is one batch the event channel handed over on the loop; a batch is a list of
    // events, each a pair of name and payload.
    std::vector<json> delivered;
    QueueLoop loop;
    // Four workers let several slow chats block at once while other worker commands still find a
    // free one.
    ThreadPool pool{4};
    SerialExecutor store_thread;
    EventChannel events{loop, [this](const json& batch) { delivered.push_back(batch); }};
    std::shared_ptr<RequestRegistry> requests = std::make_shared<RequestRegistry>();
    // Declared last so it is destroyed before the loop, pool, executor and channel it was given.
    std::optional<Bridge> bridge;
};

TEST_F(BridgeTest, StorageCommandsRoundTrip) {
    // Before any save, load_data answers null.
    EXPECT_EQ(command("load_data", json::object()).value(), nullptr);
    EXPECT_EQ(command("save_data", {{"json", "{\"v\":1}"}}).value(), nullptr);
    EXPECT_EQ(command("load_data", json::object()).value(), "{\"v\":1}");
    EXPECT_EQ(command("clear_data", json::object()).value(), nullptr);
    // clear_data reset the optional instead of storing an empty string.
    EXPECT_FALSE(stored);
}

TEST_F(BridgeTest, RefusedMessagesRunNothing) {
    const std::string refused =
        "The command bridge refused a message that did not come from Nivra's page.";
    // Null is what the window reads from a message without a JSON form.
    const std::vector<json> messages{
        nullptr,
        "not an object",
        json::array({1, 2}),
        json::object(),
        json::parse(R"({"command":"save_data","args":{"json":"x"}})"),
        json::parse(R"({"token":"wrong","command":"save_data","args":{"json":"x"}})"),
        json::parse(R"({"token":12,"command":"save_data","args":{"json":"x"}})"),
        json::parse(R"({"token":"0123456789abcdeF","command":"save_data","args":{"json":"x"}})"),
    };
    // No loop run follows receive, so each refusal must be answered synchronously, inside receive
    // itself.
    for (const auto& message : messages) {
        std::optional<Result<json>> answer;
        bridge->receive(message, [&](Result<json> result) { answer = std::move(result); });
        ASSERT_TRUE(answer) << message;
        ASSERT_FALSE(*answer) << message;
        // Every kind of rejection, from a non-object message to a token differing only in case,
        // gets the same text.
        EXPECT_EQ(answer->error(), refused) << message;
    }
    // Four of the messages name save_data, and the store is still empty, so none of them reached a
    // body.
    EXPECT_FALSE(stored);
}

TEST_F(BridgeTest, UnknownAndMalformedCommands) {
    EXPECT_EQ(command("drop_everything", json::object()).error(),
              "There is no command named drop_everything.");
    // A command name that is not a string is reported as missing.
    EXPECT_EQ(call({{"token", token}, {"command", 5}}).error(),
              "The command bridge received a message without a command name.");
    EXPECT_EQ(call({{"token", token}}).error(),
              "The command bridge received a message without a command name.");
    // Missing args count as an empty argument object.
    EXPECT_EQ(call({{"token", token}, {"command", "load_data"}}).value(), nullptr);
}

TEST_F(BridgeTest, FailedCheckDoesNotRunTheBody) {
    // The first check stops at a missing argument, the second at one of the wrong type.
    EXPECT_EQ(command("save_data", json::object()).error(),
              "Command save_data is missing its argument json.");
    EXPECT_EQ(command("save_data", {{"json", 1}}).error(),
              "Command save_data needs its argument json as a string.");
    // Neither failed check let the save body run.
    EXPECT_FALSE(stored);
}

TEST_F(BridgeTest, ModelCommandsAnswerFromWorkers) {
    const json messages = json::array({{{"role", "user"}, {"content", "hi"}}});
    EXPECT_EQ(
        command("ollama_chat", {{"endpoint", "e"}, {"model", "m"}, {"messages", messages}}).value(),
        "answer from m");
    // A chat sent without options passes null to the handler.
    EXPECT_EQ(last_options, nullptr);
    EXPECT_EQ(command("ollama_chat", {{"endpoint", "e"},
                                      {"model", "broken"},
                                      {"messages", messages},
                                      {"options", {{"temperature", 0.35}}}})
                  .error(),
              "The model failed.");
    // Options reach the handler even when the model then fails.
    EXPECT_EQ(last_options, json({{"temperature", 0.35}}));
    EXPECT_EQ(command("ollama_models", {{"endpoint", "e"}}).value(), json::array());
}

TEST_F(BridgeTest, SlowChatsRunTogetherWithoutHoldingUpStorage) {
    std::vector<std::string> answered;
    const json chat{{"token", token},
                    {"command", "ollama_chat"},
                    {"args", {{"endpoint", "e"}, {"model", "slow"}, {"messages", json::array()}}}};
    // Both chats go to workers and block on release, holding two of the four.
    for (int i = 0; i < 2; ++i) {
        bridge->receive(chat, [&](Result<json> result) {
            answered.push_back(result.value_or("failed").get<std::string>());
        });
    }
    // save_data runs on the store thread, so it answers while both chats are still blocked.
    EXPECT_EQ(command("save_data", {{"json", "{}"}}).value(), nullptr);
    EXPECT_TRUE(answered.empty());
    released.set_value();
    // Releasing frees both workers; their answers then arrive through the loop.
    loop.run_until([&] { return answered.size() == 2; });
    EXPECT_EQ(answered, (std::vector<std::string>{"answer from slow", "answer from slow"}));
}

TEST_F(BridgeTest, PullEventsArriveInOrderBeforeTheAnswer) {
    std::optional<Result<json>> answer;
    std::size_t events_before_answer = 0;
    bridge->receive(json{{"token", token},
                         {"command", "ollama_pull"},
                         {"args", {{"endpoint", "e"}, {"model", "m"}}}},
                    [&](Result<json> result) {
                        // Counting inside the answer callback measures how many events had already
                        // been delivered when the answer ran.
                        for (const auto& batch : delivered) {
                            events_before_answer += batch.size();
                        }
                        answer = std::move(result);
                    });
    loop.run_until([&] { return answer.has_value(); });
    ASSERT_TRUE(answer && *answer);
    // All three progress events came before the answer.
    EXPECT_EQ(events_before_answer, 3U);
    std::vector<int> completed;
    for (const auto& batch : delivered) {
        for (const auto& event : batch) {
            // Each event is a pair: the event name first, then the payload the pull handler
            // reported.
            EXPECT_EQ(event[0], "ollama-pull-progress");
            completed.push_back(event[1]["completed"].get<int>());
        }
    }
    // Order is kept: completed reads 0, 1, 2.
    EXPECT_EQ(completed, (std::vector<int>{0, 1, 2}));
}

// Builds a chat message for the given model that carries a request id.
json chat_with_id(const std::string& model, const std::string& id) {
    return {
        {"token", token},
        {"command", "ollama_chat"},
        {"args",
         {{"endpoint", "e"}, {"model", model}, {"messages", json::array()}, {"request_id", id}}}};
}

TEST_F(BridgeTest, AStoppedRequestAnswersStoppedAndOnlyIt) {
    std::map<std::string, Result<json>> answers;
    // Each round holds its own copy of id, which the answer callback captures by value.
    for (const std::string id : {"first", "second", "third"}) {
        bridge->receive(chat_with_id("until-stopped", id),
                        [&answers, id](Result<json> result) { answers.emplace(id, result); });
    }
    // A cancel that finds the running request answers true.
    EXPECT_EQ(command("ollama_cancel", {{"request_id", "second"}}).value(), true);
    loop.run_until([&] { return answers.contains("second"); });
    // The stopped request answers success with {"stopped": true}, not the handler's failure text.
    EXPECT_EQ(answers.at("second").value(), json({{"stopped", true}}));
    EXPECT_EQ(answers.size(), 1U);  // the others still run

    // Releasing lets the other two finish normally.
    released.set_value();
    loop.run_until([&] { return answers.size() == 3; });
    EXPECT_EQ(answers.at("first").value(), "answer from until-stopped");
    EXPECT_EQ(answers.at("third").value(), "answer from until-stopped");
    // Finished, or never started: a stop finds nothing and changes nothing.
    EXPECT_EQ(command("ollama_cancel", {{"request_id", "first"}}).value(), false);
    EXPECT_EQ(command("ollama_cancel", {{"request_id", "never-sent"}}).value(), false);
    // The id is free again.
    EXPECT_EQ(call(chat_with_id("m", "first")).value(), "answer from m");
}

TEST_F(BridgeTest, RefusesBadIdsAndStopsForAnotherWindow) {
    // Builds the shared error text for a malformed request id.
    const auto malformed = [](const std::string& name) {
        return "Command " + name +
               " needs its argument request_id as a request id (1 to 64 letters, digits, "
               "hyphens or underscores).";
    };
    // One value per rule: empty, 65 characters (one past 64), a space, a non-ASCII letter, a
    // semicolon, a number and an array.
    for (const json& id : {json(""), json(std::string(65, 'a')), json("a b"), json("ü"),
                           json("id;rm"), json(7), json::array()}) {
        EXPECT_EQ(command("ollama_cancel", {{"request_id", id}}).error(),
                  malformed("ollama_cancel"))
            << id;
        auto chat = chat_with_id("m", "x");
        chat["args"]["request_id"] = id;
        // The same id rule applies to the id a chat carries.
        EXPECT_EQ(call(chat).error(), malformed("ollama_chat")) << id;
    }
    // A missing id gets a different text from a malformed one.
    EXPECT_EQ(command("ollama_cancel", json::object()).error(),
              "Command ollama_cancel is missing its argument request_id.");

    // A second window's bridge shares the running requests but not their stops.
    std::optional<Result<json>> answer;
    // The chat with id mine keeps running until released.
    bridge->receive(chat_with_id("until-stopped", "mine"),
                    [&](Result<json> result) { answer = std::move(result); });
    // While mine runs, a second request with that id is refused, not queued.
    EXPECT_EQ(call(chat_with_id("m", "mine")).error(),
              "The command bridge refused request mine: a request with that id is still "
              "running.");
    SerialExecutor other_store_thread;
    // A second window: its own token and empty handlers, but the same loop, pool, channel and
    // registry, and the name other.
    Bridge other("fedcba9876543210", host_commands({}, {}), loop, pool, other_store_thread, events,
                 requests, "other");
    std::optional<Result<json>> refused;
    other.receive({{"token", "fedcba9876543210"},
                   {"command", "ollama_cancel"},
                   {"args", {{"request_id", "mine"}}}},
                  [&](Result<json> result) { refused = std::move(result); });
    // The refusal is answered synchronously, inside receive.
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->error(),
              "The command bridge refused to stop request mine: another window started it.");
    released.set_value();
    loop.run_until([&] { return answer.has_value(); });
    // The refused stop left the first window's chat running to a normal answer.
    EXPECT_EQ(answer->value(), "answer from until-stopped");
}

TEST_F(BridgeTest, PullEventsCarryTheRequestId) {
    // A pull answers null on success.
    EXPECT_EQ(
        command("ollama_pull", {{"endpoint", "e"}, {"model", "m"}, {"request_id", "dl-1"}}).value(),
        nullptr);
    loop.run_until([&] { return !delivered.empty(); });
    std::size_t events = 0;
    for (const auto& batch : delivered) {
        for (const auto& event : batch) {
            // The pull's request id is added to each progress payload.
            EXPECT_EQ(event[1]["request_id"], "dl-1");
            ++events;
        }
    }
    EXPECT_EQ(events, 3U);
}

TEST_F(BridgeTest, EventsFromSeveralThreadsKeepEachThreadsOrderInFewBatches) {
    // 500 events from each of two threads, 1000 in all.
    constexpr int per_thread = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        // Each thread calls emit directly, off the loop, at the same time as the other.
        threads.emplace_back([this, t] {
            for (int i = 0; i < per_thread; ++i) {
                events.emit("ollama-pull-progress", {{"thread", t}, {"i", i}});
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    std::size_t total = 0;
    // Recounts on each check, since batches keep arriving until all 1000 are in.
    loop.run_until([&] {
        total = 0;
        for (const auto& batch : delivered) {
            total += batch.size();
        }
        return total == 2 * per_thread;
    });
    ASSERT_EQ(total, 2U * per_thread);
    // Fewer deliveries than events shows that events were batched.
    EXPECT_LT(delivered.size(), total);  // batched, not one delivery per event
    // next[t] is the index expected next from thread t; the two threads may interleave, but within
    // one thread i must run 0, 1, 2 and on.
    std::vector<int> next(2, 0);
    for (const auto& batch : delivered) {
        for (const auto& event : batch) {
            const int thread = event[1]["thread"].get<int>();
            EXPECT_EQ(event[1]["i"].get<int>(), next[thread]++);
        }
    }
}

// Closing the window with a task still running (a download that never ends):
// the bridge tells it to stop and waits, so nothing it holds is used after
// the bridge is gone, and its answer never runs.
TEST(BridgeShutdown, StopsRunningTasksBeforeTheBridgeGoes) {
    QueueLoop loop;
    ThreadPool pool{2};
    SerialExecutor store_thread;
    EventChannel events{loop, [](const json&) {}};
    std::promise<void> started;
    std::atomic<bool> finished = false;
    std::vector<Command> commands{
        {"endless", {}, RunsOn::Worker, [&](const json&, const Emit& emit) -> Result<json> {
             started.set_value();
             // Taken from the pool, so the body sees the stop the bridge's teardown requests.
             const auto stop = pool.stop_token();
             while (!stop.stop_requested()) {
                 std::this_thread::sleep_for(std::chrono::milliseconds(5));
             }
             // Emitting after the stop must still work, since the channel outlives the bridge.
             emit("ollama-pull-progress", json::object());  // the channel is still there
             finished = true;
             return failure("stopped");
         }}};
    auto bridge =
        std::make_unique<Bridge>(token, std::move(commands), loop, pool, store_thread, events);
    bool answered = false;
    bridge->receive({{"token", token}, {"command", "endless"}},
                    [&](const Result<json>&) { answered = true; });
    // Waits until the body is surely running before the bridge is destroyed.
    started.get_future().wait();
    // Destruction stops the running body and returns only after it has finished.
    bridge.reset();
    // The body finished, no worker is busy, and its answer callback was not called.
    EXPECT_TRUE(finished);
    EXPECT_FALSE(pool.busy());
    EXPECT_FALSE(answered);
    // Work that arrives later is dropped, not run.
    bool ran_late = false;
    // Work submitted to the pool after the teardown must not run.
    pool.submit([&] { ran_late = true; });
    EXPECT_FALSE(ran_late);
    EXPECT_FALSE(pool.busy());
}

// A command body that throws answers with the bridge's failure text, and the
// bridge goes on serving.
TEST(BridgeFailures, AThrowingBodyAnswersWithAnError) {
    QueueLoop loop;
    // One worker, so fine runs on the same worker that just saw explode_later throw.
    ThreadPool pool{1};
    SerialExecutor store_thread;
    EventChannel events{loop, [](const json&) {}};
    // One throwing command per place a body can run, each throwing a different kind of value: a
    // standard exception, an int and std::bad_alloc.
    std::vector<Command> commands{
        {"explode",
         {},
         RunsOn::MainThread,
         [](const json&, const Emit&) -> Result<json> { throw std::runtime_error("boom"); }},
        {"explode_later",
         {},
         RunsOn::Worker,
         [](const json&, const Emit&) -> Result<json> { throw 42; }},
        {"explode_in_store",
         {},
         RunsOn::StoreThread,
         [](const json&, const Emit&) -> Result<json> { throw std::bad_alloc(); }},
        {"fine", {}, RunsOn::Worker, [](const json&, const Emit&) -> Result<json> { return 1; }},
        {"fine_in_store", {}, RunsOn::StoreThread, [](const json&, const Emit&) -> Result<json> {
             return 2;
         }}};
    Bridge bridge(token, std::move(commands), loop, pool, store_thread, events);
    const auto call = [&](const std::string& name) {
        std::optional<Result<json>> answer;
        bridge.receive({{"token", token}, {"command", name}},
                       [&](Result<json> result) { answer = std::move(result); });
        loop.run_until([&] { return answer.has_value(); });
        return answer.value_or(failure("no answer"));
    };
    // The same text is expected whatever was thrown and wherever it ran.
    const std::string unexpected = "The command failed unexpectedly; nothing was changed.";
    EXPECT_EQ(call("explode").error(), unexpected);
    EXPECT_EQ(call("explode_later").error(), unexpected);
    EXPECT_EQ(call("explode_in_store").error(), unexpected);
    // The worker and the store thread still serve after a body threw on them.
    EXPECT_EQ(call("fine").value(), 1);
    EXPECT_EQ(call("fine_in_store").value(), 2);
}

}  // namespace
}  // namespace nivra::bridge
