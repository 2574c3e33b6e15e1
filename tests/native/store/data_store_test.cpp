/*
 * Tests `DataStore`, a wrapper around `EncryptedStore` that passes results through and lets
 * commands from several threads run one at a time. An exception escaping the inner store poisons
 * the wrapper: every later command fails with "Store lock poisoned" without reaching the store.
 * `ThrowingKeyStore` wraps a `MemoryKeyStore` on a shared keyring, so the test can make one `get`
 * throw and count the keyring's calls.
 */
#include "store/data_store.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/memory_key_store.hpp"
#include "temp_dir.hpp"

namespace nivra::store {
namespace {

// Throws from `get` once, as a store that breaks mid-operation would.
class ThrowingKeyStore final : public KeyStore {
  public:
    explicit ThrowingKeyStore(std::shared_ptr<MemoryKeyring> keyring)
        : inner_(std::move(keyring)) {}
    // The flag is cleared before throwing, so only the next call throws; any later `get` would
    // succeed, which makes the poisoning check meaningful.
    Result<std::optional<EncryptionKey>> get() override {
        if (throw_next) {
            throw_next = false;
            throw std::runtime_error("broken");
        }
        return inner_.get();
    }
    Status set(const EncryptionKey& key) override { return inner_.set(key); }
    Status remove() override { return inner_.remove(); }

    bool throw_next = false;

  private:
    MemoryKeyStore inner_;
};

TEST(DataStore, PassesResultsThrough) {
    const testing::TempDir dir;
    DataStore store(
        EncryptedStore(dir.path() / "nivra-data.bin",
                       std::make_unique<MemoryKeyStore>(std::make_shared<MemoryKeyring>())));
    EXPECT_EQ(store.load().value(), std::nullopt);
    ASSERT_TRUE(store.save("{}"));
    EXPECT_EQ(store.load().value(), "{}");
    ASSERT_TRUE(store.clear());
    EXPECT_EQ(store.load().value(), std::nullopt);
}

TEST(DataStore, AnUnexpectedFailurePoisonsEveryLaterCommand) {
    const testing::TempDir dir;
    auto keyring = std::make_shared<MemoryKeyring>();
    auto keys = std::make_unique<ThrowingKeyStore>(keyring);
    ThrowingKeyStore& throwing = *keys;
    DataStore store(EncryptedStore(dir.path() / "nivra-data.bin", std::move(keys)));
    ASSERT_TRUE(store.save("first"));
    // The keyring's call count is recorded just before poisoning, to prove later commands never
    // reach the key store.
    const int calls_before = keyring->get_calls;

    throwing.throw_next = true;
    // The throw surfaces as the poisoned message, not as the exception's text.
    EXPECT_EQ(store.save("second").error(), "Store lock poisoned");
    EXPECT_EQ(store.load().error(), "Store lock poisoned");
    EXPECT_EQ(store.save("third").error(), "Store lock poisoned");
    EXPECT_EQ(store.clear().error(), "Store lock poisoned");
    EXPECT_EQ(keyring->get_calls, calls_before) << "the store was touched after poisoning";
    // The file from the first save survives the poisoning.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "nivra-data.bin"));
}

TEST(DataStore, SerialisesCommandsFromManyThreads) {
    const testing::TempDir dir;
    DataStore store(
        EncryptedStore(dir.path() / "nivra-data.bin",
                       std::make_unique<MemoryKeyStore>(std::make_shared<MemoryKeyring>())));
    std::atomic<int> failures = 0;
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                // Each thread saves 1000 copies of its own letter, so an interleaved write would
                // show up as mixed letters.
                if (!store.save(std::string(1000, static_cast<char>('a' + t))) || !store.load()) {
                    ++failures;
                }
            }
        });
    }
    // Clearing the vector of `jthread`s joins every thread before the checks run.
    threads.clear();
    EXPECT_EQ(failures, 0);
    const std::string last = store.load().value().value();
    EXPECT_EQ(last.size(), 1000U);
    // The final document must be one thread's whole string, every character equal to the first.
    EXPECT_EQ(last.find_first_not_of(last[0]), std::string::npos);
}

}  // namespace
}  // namespace nivra::store
