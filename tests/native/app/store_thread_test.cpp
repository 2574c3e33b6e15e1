// The storage commands and save bodies as the app wires them: the real store
// on disk behind the bridge and the save-body handler, run on the store
// thread, with a main loop the test drives.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/wiring.hpp"
#include "bridge/bridge.hpp"
#include "store/atomic_write.hpp"
#include "support/memory_key_store.hpp"
#include "support/queue_loop.hpp"
#include "temp_dir.hpp"

namespace nivra {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* token = "0123456789abcdef";
constexpr std::string_view locked =
    "Could not read the encryption key from the keychain: the keyring is locked";

// The keyring in memory, which can also hold a reader at its door (to keep a
// save in flight) or break once (to poison the store's lock).
class ScriptedKeys final : public store::KeyStore {
  public:
    explicit ScriptedKeys(std::shared_ptr<store::MemoryKeyring> keyring)
        : inner_(std::move(keyring)) {}

    Result<std::optional<store::EncryptionKey>> get() override {
        if (throw_next.exchange(false)) {
            throw std::runtime_error("broken");
        }
        std::unique_lock lock(mutex_);
        ++entered_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !holding_; });
        lock.unlock();
        return inner_.get();
    }
    Status set(const store::EncryptionKey& key) override { return inner_.set(key); }
    Status remove() override { return inner_.remove(); }

    void hold() {
        const std::lock_guard lock(mutex_);
        holding_ = true;
    }
    void release() {
        const std::lock_guard lock(mutex_);
        holding_ = false;
        changed_.notify_all();
    }
    // True once a reader has come in `count` times in all.
    bool wait_entered(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return entered_ >= count; });
    }

    std::atomic<bool> throw_next = false;

  private:
    store::MemoryKeyStore inner_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_ = false;
    int entered_ = 0;
};

// A document of about `size` bytes that names its number.
std::string document(int n, std::size_t size = 1000) {
    std::string text = R"({"n":)" + std::to_string(n) + R"(,"pad":")";
    text.append(size, static_cast<char>('a' + n % 26));
    return text + "\"}";
}

class StoreThread : public ::testing::Test {
  protected:
    StoreThread() {
        auto keys = std::make_unique<ScriptedKeys>(keyring);
        scripted = keys.get();
        handlers = wire_store(
            std::make_shared<store::DataStore>(store::EncryptedStore(data_file, std::move(keys))));
        bodies.emplace(token, handlers.store_save, handlers.saved);
        save_body = save_bodies_on_store_thread(*bodies, store_thread, loop);
        OllamaHandlers no_models{};
        bridge.emplace(token, host_commands(handlers.storage, no_models), loop, pool, store_thread,
                       events);
    }
    ~StoreThread() override { scripted->release(); }

    // Calls a command without waiting; its answer is appended to `answers`.
    void send(const std::string& command, json args = json::object()) {
        bridge->receive({{"token", token}, {"command", command}, {"args", std::move(args)}},
                        [this](Result<json> result) {
                            answers.push_back(result ? *result : json{{"failed", result.error()}});
                        });
    }
    // Posts a save body as the window does; it stays in `sent` until answered.
    void send_body(std::string_view command, std::string body) {
        const std::string& kept = sent.emplace_back(std::move(body));
        save_body({token, command, kept}, [this](const json& reply) { answers.push_back(reply); });
    }
    void run_until_answered(std::size_t count) {
        loop.run_until([&] { return answers.size() >= count; });
        ASSERT_EQ(answers.size(), count);
    }
    // What the data file holds, read by a store of its own.
    Result<std::optional<std::string>> on_disk() {
        return store::EncryptedStore(data_file, std::make_unique<store::MemoryKeyStore>(keyring))
            .load();
    }

    store::testing::TempDir dir;
    fs::path data_file = dir.path() / "app.nivra" / "nivra-data.bin";
    std::shared_ptr<store::MemoryKeyring> keyring = std::make_shared<store::MemoryKeyring>();
    ScriptedKeys* scripted = nullptr;  // owned by the store
    StoreHandlers handlers;
    std::deque<std::string> sent;
    std::vector<json> answers;
    testing::QueueLoop loop;
    ThreadPool pool{1};
    SerialExecutor store_thread;
    EventChannel events{loop, [](const json&) {}};
    std::optional<bridge::SaveBodies> bodies;
    shell::SaveBodyHandler save_body;
    std::optional<bridge::Bridge> bridge;  // last: it shuts the store thread down
};

// A burst of saves by both routes, each followed by a load, all sent before
// any answer: every load sees exactly the save sent before it, and the
// answers come back in the order the calls went out.
TEST_F(StoreThread, SavesAndLoadsStayInOrderUnderABurst) {
    constexpr int saves = 60;  // the last one a save body
    const auto text_of = [](int n) {
        return document(n, 1000 + 3000 * static_cast<std::size_t>(n % 7));
    };
    for (int n = 0; n < saves; ++n) {
        const auto text = text_of(n);
        if (n % 2 == 0) {
            send("save_data", {{"json", text}});
        } else {
            send_body("save_data", text);
        }
        send("load_data");
    }
    run_until_answered(2 * saves);
    for (int n = 0; n < saves; ++n) {
        const json& saved = answers[2 * n];
        EXPECT_TRUE(saved.is_null() || saved.contains("generation")) << n << ": " << saved;
        EXPECT_EQ(answers[2 * n + 1], text_of(n)) << "the load after save " << n;
    }
    // The changed-members route builds on the last whole body the store thread saved.
    const auto generation = answers[2 * saves - 2]["generation"].get<std::uint64_t>();
    send_body("save_changes", R"({"generation":)" + std::to_string(generation) +
                                  R"(,"order":["n","pad"],"members":{"n":99}})");
    send("load_data");
    run_until_answered(2 * saves + 2);
    EXPECT_EQ(answers[2 * saves], json({{"generation", generation + 1}}));
    auto spliced = text_of(saves - 1);
    spliced.replace(0, spliced.find(','), R"({"n":99)");
    EXPECT_EQ(answers[2 * saves + 1], spliced);
}

// A store that fails answers with its own message by every route, leaves the
// file as it was, and works again once the keyring does; one that breaks
// (throws) answers "Store lock poisoned" from then on.
TEST_F(StoreThread, AFailingStoreAnswersWithItsMessage) {
    send("save_data", {{"json", document(1)}});
    run_until_answered(1);
    const std::string before = store::testing::read_file(data_file);

    keyring->get_error = std::string(locked);
    send("save_data", {{"json", document(2)}});
    send_body("save_data", document(3));
    send("load_data");
    run_until_answered(4);
    EXPECT_EQ(answers[1], json({{"failed", locked}}));
    EXPECT_EQ(answers[2], json({{"error", locked}, {"whole", false}}));
    EXPECT_EQ(answers[3], json({{"failed", locked}}));
    EXPECT_EQ(store::testing::read_file(data_file), before);

    keyring->get_error.reset();
    send_body("save_data", document(4));
    run_until_answered(5);
    EXPECT_TRUE(answers[4].contains("generation")) << answers[4];
    EXPECT_EQ(on_disk().value(), document(4));

    scripted->throw_next = true;
    send("save_data", {{"json", document(5)}});
    send("load_data");
    send_body("save_data", document(6));
    run_until_answered(8);
    EXPECT_EQ(answers[5], json({{"failed", "Store lock poisoned"}}));
    EXPECT_EQ(answers[6], json({{"failed", "Store lock poisoned"}}));
    EXPECT_EQ(answers[7], json({{"error", "Store lock poisoned"}, {"whole", false}}));
    EXPECT_EQ(on_disk().value(), document(4));
}

// Closing with a save under way (held at the keyring) and another queued:
// closing waits for both, and the file holds the last one whole.
TEST_F(StoreThread, ClosingWaitsForTheSavesHandedOver) {
    send("save_data", {{"json", document(1)}});
    run_until_answered(1);
    scripted->hold();
    send("save_data", {{"json", document(2, std::size_t{8} << 20U)}});
    send_body("save_data", document(3, std::size_t{4} << 20U));
    ASSERT_TRUE(scripted->wait_entered(2)) << "the second save never reached the keyring";

    auto closing = std::async(std::launch::async, [this] { bridge.reset(); });
    EXPECT_EQ(closing.wait_for(200ms), std::future_status::timeout)
        << "closing did not wait for the save in flight";
    scripted->release();
    ASSERT_EQ(closing.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(on_disk().value(), document(3, std::size_t{4} << 20U));
    EXPECT_FALSE(fs::exists(store::temporary_path_for(data_file)));
}

// The early load runs before the page asks: the page's first load_data gets
// its result (the file as it was then, read once), later ones read again, and
// a save in between makes it stale. A failure is answered as a load would.
TEST_F(StoreThread, ThePagesFirstLoadIsAnsweredByTheEarlyOne) {
    ASSERT_TRUE(store::EncryptedStore(data_file, std::make_unique<store::MemoryKeyStore>(keyring))
                    .save(document(1)));
    const auto load_early = [this] {
        std::promise<void> done;
        ASSERT_TRUE(store_thread.post(handlers.load_early));
        ASSERT_TRUE(store_thread.post([&] { done.set_value(); }));
        done.get_future().wait();
    };
    load_early();
    ASSERT_TRUE(store::EncryptedStore(data_file, std::make_unique<store::MemoryKeyStore>(keyring))
                    .save(document(2)));
    const int reads = keyring->get_calls;
    send("load_data");
    run_until_answered(1);
    EXPECT_EQ(answers[0], document(1));
    EXPECT_EQ(keyring->get_calls, reads) << "the first load_data read the store again";
    send("load_data");
    run_until_answered(2);
    EXPECT_EQ(answers[1], document(2));

    load_early();
    send("save_data", {{"json", document(3)}});
    send("load_data");
    run_until_answered(4);
    EXPECT_EQ(answers[3], document(3));

    keyring->password.reset();
    load_early();
    send("load_data");
    run_until_answered(5);
    EXPECT_EQ(answers[4],
              json({{"failed",
                     "The encryption key for your Nivra data is missing from the system "
                     "keychain. The data file was left untouched."}}));
    EXPECT_EQ(on_disk().error(), answers[4]["failed"]);
}

}  // namespace
}  // namespace nivra
