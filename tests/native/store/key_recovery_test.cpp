// The lost key: telling a missing or wrong key apart, opening the file with a
// recovered key, and moving an unreadable file aside. None of it may write
// the data file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <string>

#include "store/encrypted_store.hpp"
#include "store/key_encoding.hpp"
#include "support/memory_key_store.hpp"
#include "temp_dir.hpp"

namespace nivra::store {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;
using KeyState = EncryptedStore::KeyState;

// Each byte is first plus its index, so over the 32 bytes right_key runs 0x10 to 0x2F and
// wrong_key runs 0x90 to 0xAF.
EncryptionKey key_of(std::uint8_t first) {
    EncryptionKey key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        key[i] = static_cast<std::uint8_t>(first + i);
    }
    return key;
}

const EncryptionKey right_key = key_of(0x10);
const EncryptionKey wrong_key = key_of(0x90);

// 14 December 2026, 01:48:29 UTC.
const auto moment = std::chrono::system_clock::time_point(std::chrono::seconds(1797212909));

class KeyRecoveryTest : public ::testing::Test {
  protected:
    // Every test starts from a data file written under right_key, with that key's hex as the
    // keyring password; saved_bytes keeps the exact file so later checks can prove nothing rewrote
    // it.
    void SetUp() override {
        keyring->password = encode_hex(right_key);
        ASSERT_TRUE(make_store().save("{\"note\":\"kept\"}"));
        saved_bytes = read_file(data_file);
    }
    // Each call builds a new store over the same shared keyring, so what a test changes in the
    // keyring, and in the file on disk, is all the next store sees.
    EncryptedStore make_store() { return {data_file, std::make_unique<MemoryKeyStore>(keyring)}; }
    void expect_file_untouched() {
        ASSERT_TRUE(fs::exists(data_file));
        EXPECT_EQ(read_file(data_file), saved_bytes);
    }

    testing::TempDir dir;
    fs::path data_file = dir.path() / "app.nivra" / "nivra-data.bin";
    std::shared_ptr<MemoryKeyring> keyring = std::make_shared<MemoryKeyring>();
    std::string saved_bytes;
};

TEST_F(KeyRecoveryTest, TellsEveryStateOfFileAndKeyApart) {
    struct Case {
        std::string name;
        std::function<void()> arrange;
        std::optional<KeyState> state;  // nothing: an error
        std::string error;
    };
    const std::vector<Case> cases{
        {"file and its key", [] {}, KeyState::opens, ""},
        {"no key", [&] { keyring->password.reset(); }, KeyState::missing, ""},
        {"another key", [&] { keyring->password = encode_hex(wrong_key); }, KeyState::mismatch, ""},
        {"a damaged file",
         [&] {
             std::string damaged = saved_bytes;
             // Flipping the lowest bit of one byte inside the saved file must read as a key
             // mismatch, not as a foreign file.
             damaged[30] = static_cast<char>(damaged[30] ^ 1);
             write_file(data_file, damaged);
         },
         KeyState::mismatch, ""},
        {"no file", [&] { fs::remove(data_file); }, KeyState::no_file, ""},
        {"a foreign file", [&] { write_file(data_file, "not ours at all, not ours"); },
         std::nullopt, "The data file is not a Nivra encrypted store."},
        {"a locked keyring",
         [&] { keyring->get_error = "Could not read the encryption key: the keyring is locked"; },
         std::nullopt, "Could not read the encryption key: the keyring is locked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *keyring = {};
        keyring->password = encode_hex(right_key);
        write_file(data_file, saved_bytes);
        c.arrange();
        // Taken after arrange, so a damaged or foreign file counts as the content that must
        // survive; with no file there is nothing to compare.
        const std::string before = fs::exists(data_file) ? read_file(data_file) : "";
        auto state = make_store().key_state();
        if (c.state) {
            ASSERT_TRUE(state) << state.error();
            EXPECT_EQ(*state, *c.state);
        } else {
            ASSERT_FALSE(state);
            EXPECT_EQ(state.error(), c.error);
        }
        // Asking for the key state never writes a key, whatever the case.
        EXPECT_EQ(keyring->set_calls, 0);
        if (fs::exists(data_file)) {
            EXPECT_EQ(read_file(data_file), before);
        }
    }
}

TEST_F(KeyRecoveryTest, TheRightKeyGoesBackToTheKeyringAndOpensTheFile) {
    // Recovery has to work both when the keyring is empty and when it holds a key that does not
    // open the file.
    for (const bool wrong_key_stored : {false, true}) {
        SCOPED_TRACE(wrong_key_stored ? "a wrong key stored" : "no key stored");
        keyring->password = wrong_key_stored ? std::optional(encode_hex(wrong_key)) : std::nullopt;
        EXPECT_TRUE(make_store().recover_key(right_key).value());
        expect_file_untouched();
        EXPECT_EQ(keyring->password, encode_hex(right_key));
        // A separate store reading through the keyring proves that the stored key, not the one
        // passed in, now opens the file.
        EXPECT_EQ(make_store().load().value(), "{\"note\":\"kept\"}");
    }
}

TEST_F(KeyRecoveryTest, AKeyThatDoesNotOpenTheFileChangesNothing) {
    keyring->password.reset();
    auto recovered = make_store().recover_key(wrong_key);
    ASSERT_TRUE(recovered);
    // A key that fails to open the file is an ordinary false result, not an error, and the keyring
    // is neither written nor filled.
    EXPECT_FALSE(*recovered);
    EXPECT_EQ(keyring->set_calls, 0);
    EXPECT_FALSE(keyring->password.has_value());
    expect_file_untouched();

    fs::remove(data_file);
    // Without a data file, recovery cannot check a key, so it is refused with an error, even for
    // the right key.
    recovered = make_store().recover_key(right_key);
    ASSERT_FALSE(recovered);
    EXPECT_EQ(recovered.error(),
              "There is no data file for this code to open. Nothing was changed.");
    EXPECT_EQ(keyring->set_calls, 0);
}

TEST_F(KeyRecoveryTest, AKeyringThatRefusesTheKeyIsReported) {
    keyring->password.reset();
    // The keyring refuses the write; its message is passed back unchanged and the data file stays
    // as it was.
    keyring->set_error =
        "Could not store the encryption key in the keychain: the keyring is locked";
    auto recovered = make_store().recover_key(right_key);
    ASSERT_FALSE(recovered);
    EXPECT_EQ(recovered.error(), *keyring->set_error);
    expect_file_untouched();
}

TEST_F(KeyRecoveryTest, HandsOutTheStoredKeyOnly) {
    EXPECT_EQ(make_store().stored_key().value(), right_key);
    keyring->password.reset();
    auto none = make_store().stored_key();
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(),
              "There is no encryption key yet: Nivra makes one when it first saves your data.");
}

TEST_F(KeyRecoveryTest, MovesAnUnreadableFileAsideAndNeverOverAnother) {
    // A wrong stored key makes the file unreadable, which is what allows it to be moved.
    keyring->password = encode_hex(wrong_key);
    // The moved name keeps the directory and stem, adds .unreadable- and the moment in compact UTC
    // form to the second, and keeps .bin.
    const fs::path first = dir.path() / "app.nivra" / "nivra-data.unreadable-20261214T014829Z.bin";
    EXPECT_EQ(make_store().move_aside(moment).value(), first);
    EXPECT_FALSE(fs::exists(data_file));
    EXPECT_EQ(read_file(first), saved_bytes);
    EXPECT_EQ(fs::status(first).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // The next unreadable file of the same second keeps the first one.
    write_file(data_file, saved_bytes);
    keyring->password.reset();
    // The same second again gets a -2 before .bin instead of replacing the first file.
    const fs::path second =
        dir.path() / "app.nivra" / "nivra-data.unreadable-20261214T014829Z-2.bin";
    EXPECT_EQ(make_store().move_aside(moment).value(), second);
    EXPECT_EQ(read_file(first), saved_bytes);
    EXPECT_EQ(read_file(second), saved_bytes);

    // With nothing left to move, and a fresh start saves anew.
    auto nothing = make_store().move_aside(moment);
    ASSERT_FALSE(nothing);
    EXPECT_EQ(nothing.error(), "There is no data file to move aside.");
    // After the move the store starts fresh: saving with no key and no file succeeds and loads
    // back.
    ASSERT_TRUE(make_store().save("{}"));
    EXPECT_EQ(make_store().load().value(), "{}");
}

TEST_F(KeyRecoveryTest, NeverMovesAFileTheStoredKeyOpens) {
    auto refused = make_store().move_aside(moment);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "The stored key opens the data file, so it was not moved.");
    expect_file_untouched();

    // A keyring that cannot be read also blocks the move and reports the keyring's own error,
    // because the key could not be checked.
    keyring->get_error = "Could not read the encryption key: the keyring is locked";
    refused = make_store().move_aside(moment);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), *keyring->get_error);
    expect_file_untouched();
}

}  // namespace
}  // namespace nivra::store
