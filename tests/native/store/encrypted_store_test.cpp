/*
 * Tests `EncryptedStore`, which saves text as a file sealed with a key held in a `KeyStore`. Here
 * that is a `MemoryKeyStore` over a shared `MemoryKeyring`; the tests set its password and error
 * fields and read its call counters. The file layout checked is an 11-byte magic, a 12-byte nonce,
 * the ciphertext and a 16-byte tag, so a file is 23 + text + 16 bytes long. The tests also walk
 * every file and key combination, the key-format rules, the failure messages, and check that a
 * failed operation leaves both the file and the key as they were.
 */
#include "store/encrypted_store.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "store/bytes.hpp"
#include "store/gcm.hpp"
#include "store/key_encoding.hpp"
#include "support/memory_key_store.hpp"
#include "temp_dir.hpp"

namespace nivra::store {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

constexpr std::string_view not_a_store = "The data file is not a Nivra encrypted store.";
constexpr std::string_view cannot_decrypt =
    "Could not decrypt your Nivra data: the key does not match or the file is damaged. The file "
    "was left untouched.";
constexpr std::string_view key_missing_on_load =
    "The encryption key for your Nivra data is missing from the system keychain. The data file "
    "was left untouched.";
constexpr std::string_view key_missing_on_save =
    "The encryption key is missing, so saving was stopped to protect the existing data file.";

// This is a fixed key with a different byte at each position; tests store its hex form in the
// keyring and compare against it.
const EncryptionKey test_key = [] {
    EncryptionKey key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        key[i] = static_cast<std::uint8_t>(0xA0U + i);
    }
    return key;
}();

class EncryptedStoreTest : public ::testing::Test {
  protected:
    // Each call builds a new store on the same file and keyring, so nothing cached in one store
    // can hide what is on disk.
    EncryptedStore make_store() { return {data_file, std::make_unique<MemoryKeyStore>(keyring)}; }
    // A data file holding `text`, sealed with test_key, and test_key in the keyring.
    void arrange_saved(std::string_view text) {
        keyring->password = encode_hex(test_key);
        ASSERT_TRUE(make_store().save(text));
    }
    [[nodiscard]] bool data_file_exists() const { return fs::exists(data_file); }

    testing::TempDir dir;
    fs::path data_file = dir.path() / "data" / "app.nivra" / "nivra-data.bin";
    std::shared_ptr<MemoryKeyring> keyring = std::make_shared<MemoryKeyring>();
};

// Every combination of data file and key, for each operation.
TEST_F(EncryptedStoreTest, FollowsTheStatesTable) {
    // Each operation is run against each of the four file and key states, giving twelve rows.
    enum class Op { load, save, clear };
    struct Case {
        bool file;
        bool key;
        Op op;
        // An empty `error` means the operation must succeed.
        std::string_view error;  // empty: succeeds
        bool file_after;
        bool key_after;
    };
    // In this table, a save with neither file nor key creates both. A file without a key makes
    // load and save refuse, yet clear still removes the file. A load never creates a key, and
    // clear always ends with neither.
    const Case cases[] = {
        {false, false, Op::load, "", false, false},
        {false, false, Op::save, "", true, true},
        {false, false, Op::clear, "", false, false},
        {false, true, Op::load, "", false, true},
        {false, true, Op::save, "", true, true},
        {false, true, Op::clear, "", false, false},
        {true, false, Op::load, key_missing_on_load, true, false},
        {true, false, Op::save, key_missing_on_save, true, false},
        {true, false, Op::clear, "", false, false},
        {true, true, Op::load, "", true, true},
        {true, true, Op::save, "", true, true},
        {true, true, Op::clear, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "file " << c.file << ", key " << c.key << ", op "
                                          << static_cast<int>(c.op));
        // The whole data directory and the keyring are reset, so no case inherits state from the
        // one before.
        fs::remove_all(dir.path() / "data");
        *keyring = {};
        if (c.file) {
            arrange_saved("before");
        }
        // `arrange_saved` left the key in place; this line removes it for the no-key rows, leaving
        // a file sealed with a key that is gone.
        keyring->password = c.key ? std::optional(encode_hex(test_key)) : std::nullopt;
        const std::string bytes_before = c.file ? read_file(data_file) : "";
        // The counter is zeroed after the arrangement, so only the operation under test is
        // counted.
        keyring->get_calls = 0;

        EncryptedStore store = make_store();
        std::string error;
        if (c.op == Op::load) {
            auto loaded = store.load();
            error = loaded ? "" : loaded.error();
            if (loaded) {
                EXPECT_EQ(*loaded, c.file ? std::optional<std::string>("before") : std::nullopt);
                // Without a data file the keyring is never asked.
                EXPECT_EQ(keyring->get_calls, c.file ? 1 : 0);
            }
        } else if (c.op == Op::save) {
            auto saved = store.save("after");
            error = saved ? "" : saved.error();
        } else {
            auto cleared = store.clear();
            error = cleared ? "" : cleared.error();
        }

        EXPECT_EQ(error, c.error);
        EXPECT_EQ(data_file_exists(), c.file_after);
        EXPECT_EQ(keyring->password.has_value(), c.key_after);
        // When a key existed and remains, it must be the same key, not a new one made by the
        // operation.
        if (c.key && c.key_after) {
            EXPECT_EQ(keyring->password, encode_hex(test_key)) << "an existing key was replaced";
        }
        // Any failure must leave the file byte for byte as it was.
        if (!error.empty() && c.file) {
            EXPECT_EQ(read_file(data_file), bytes_before) << "a failed operation changed the file";
        }
        // A successful save is checked by loading through a fresh store.
        if (c.op == Op::save && error.empty()) {
            EXPECT_EQ(make_store().load().value(), "after");
        }
    }
}

TEST_F(EncryptedStoreTest, WritesTheDocumentedLayout) {
    // An empty text gives 11 + 12 + 16 = 39 bytes: magic, nonce and tag alone.
    arrange_saved("");
    const std::string empty = read_file(data_file);
    ASSERT_EQ(empty.size(), 39U);
    EXPECT_EQ(empty.substr(0, 11), "NIVRA-ENC-1");
    EXPECT_EQ(make_store().load().value(), "");

    // The text is non-ASCII, so `size()` counts UTF-8 bytes, and the file length follows that byte
    // count.
    const std::string text = "{\"language\":\"ru\",\"note\":\"Привет, мир 🌍\"}";
    ASSERT_TRUE(make_store().save(text));
    EXPECT_EQ(fs::file_size(data_file), 23 + text.size() + 16);
    EXPECT_EQ(make_store().load().value(), text);
}

TEST_F(EncryptedStoreTest, SavingTheSameTextTwiceGivesDifferentFiles) {
    arrange_saved("same");
    const std::string first = read_file(data_file);
    ASSERT_TRUE(make_store().save("same"));
    const std::string second = read_file(data_file);
    // Bytes 11 to 22 hold the nonce, which must differ from one save to the next even for the same
    // text.
    EXPECT_NE(first.substr(11, 12), second.substr(11, 12)) << "nonce reused";
    EXPECT_NE(first, second);
    EXPECT_EQ(make_store().load().value(), "same");
}

TEST_F(EncryptedStoreTest, LargeDocumentsRoundTrip) {
    // Larger than the slices the cipher works in, and not a multiple of them.
    std::string text(3 * 256 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char>('a' + (i % 26));
    }
    arrange_saved(text);
    EXPECT_EQ(fs::file_size(data_file), 23 + text.size() + 16);
    EXPECT_EQ(make_store().load().value(), text);
}

TEST_F(EncryptedStoreTest, RejectsShortFilesByLength) {
    keyring->password = encode_hex(test_key);
    // `header` is the 11-byte magic plus 12 nonce bytes, 23 bytes in all.
    const std::string header = "NIVRA-ENC-1" + std::string(12, 'n');
    // Anything shorter than the 23-byte header, or with a different magic, is not a store. From 23
    // bytes up, the file is treated as a store, and a missing or bogus 16-byte tag fails as a
    // decryption error.
    const std::pair<std::string, std::string_view> cases[] = {
        {"", not_a_store},
        {"NIVRA-ENC-1", not_a_store},
        {header.substr(0, 22), not_a_store},
        {header, cannot_decrypt},
        {header + std::string(15, 't'), cannot_decrypt},
        {header + std::string(16, 't'), cannot_decrypt},
        {"NIVRA-ENC-2" + std::string(40, 'x'), not_a_store},
    };
    for (const auto& [content, message] : cases) {
        SCOPED_TRACE(content.size());
        write_file(data_file, content);
        auto loaded = make_store().load();
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error(), message);
        // A failed load never rewrites the file.
        EXPECT_EQ(read_file(data_file), content);
    }
}

// A file that exists but cannot be read is a read failure, never mistaken
// for a foreign file because its header came back empty.
TEST_F(EncryptedStoreTest, AnUnreadableDataFileIsAReadFailure) {
    keyring->password = encode_hex(test_key);
    // A directory at the data path can be opened but not read, which must give a read error and
    // not "not a store".
    fs::create_directories(data_file);
    auto loaded = make_store().load();
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error(), "Could not read " + data_file.string() + ": Is a directory");
}

TEST_F(EncryptedStoreTest, AnyFlippedByteFailsToLoad) {
    arrange_saved("{\"a\":1}");
    const std::string original = read_file(data_file);
    for (std::size_t at = 0; at < original.size(); ++at) {
        SCOPED_TRACE(at);
        std::string damaged = original;
        // One bit is flipped at each offset in turn. Offsets 0 to 10 break the magic, while every
        // later byte (nonce, ciphertext or tag) fails authentication.
        damaged[at] = static_cast<char>(damaged[at] ^ 0x01);
        write_file(data_file, damaged);
        auto loaded = make_store().load();
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error(), at < 11 ? not_a_store : cannot_decrypt);
    }
}

TEST_F(EncryptedStoreTest, AWrongKeyCannotDecrypt) {
    arrange_saved("secret");
    EncryptionKey other = test_key;
    // Changing one byte of the key is enough to fail decryption.
    other[0] ^= 0xFFU;
    keyring->password = encode_hex(other);
    auto loaded = make_store().load();
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error(), cannot_decrypt);
}

TEST_F(EncryptedStoreTest, DecryptedBytesMustBeText) {
    keyring->password = encode_hex(test_key);
    const std::string_view magic = "NIVRA-ENC-1";
    // A correctly sealed file is built by hand, with the magic as associated data, so decryption
    // succeeds and only the text check can reject it.
    const Nonce nonce{};
    std::string file = std::string(magic) + std::string(12, '\0');
    const std::string invalid = "{\"a\":\"\xC3\x28\"}";  // a broken two-byte sequence
    ASSERT_TRUE(seal(test_key, nonce, bytes_of(magic), bytes_of(invalid),
                     [&](std::span<const std::uint8_t> bytes) -> Status {
                         file.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
                         return {};
                     }));
    write_file(data_file, file);
    auto loaded = make_store().load();
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error(), "Decrypted data is not valid text.");
}

TEST_F(EncryptedStoreTest, ReadsTheKeyByTheEncodingRules) {
    arrange_saved("text");
    const std::string hex = encode_hex(test_key);
    std::string upper = hex;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // This value is 64 bytes long but only 63 characters, because "é" takes two bytes.
    const std::string split_character = hex.substr(0, 62) + "\xC3\xA9";  // 64 bytes, "é" last
    // Surrounding whitespace, including Unicode spaces and the line separator, is trimmed, and
    // upper-case hex is accepted. Any length other than 64 gives the format error. Sixty-four
    // bytes that are not all hex digits give the encoding error, as the split "é" case shows,
    // since its length passes the check.
    const std::pair<std::string, std::string_view> cases[] = {
        {hex + "\n", ""},
        {"  " + hex + " \t", ""},
        {"\u00A0\u3000" + hex + "\u2028", ""},
        {upper, ""},
        {hex.substr(1), "The stored encryption key has an unexpected format."},
        {hex + "0", "The stored encryption key has an unexpected format."},
        {"", "The stored encryption key has an unexpected format."},
        {hex.substr(0, 10) + "zz" + hex.substr(12), "Invalid key encoding."},
        {hex.substr(0, 10) + "+1" + hex.substr(12), "Invalid key encoding."},
        {split_character, "Invalid key encoding."},
    };
    for (const auto& [password, error] : cases) {
        SCOPED_TRACE(password);
        // Each case replaces only the keyring's password; the file stays sealed with `test_key`.
        keyring->password = password;
        auto loaded = make_store().load();
        if (error.empty()) {
            EXPECT_EQ(loaded.value(), "text");
        } else {
            ASSERT_FALSE(loaded);
            EXPECT_EQ(loaded.error(), error);
            // A key that cannot be read must not be replaced by a save either.
            EXPECT_EQ(make_store().save("other").error(), error);
            EXPECT_EQ(keyring->password, password);
        }
    }
}

TEST_F(EncryptedStoreTest, KeyStoreFailuresPassThroughAndWriteNothing) {
    arrange_saved("kept");
    const std::string before = read_file(data_file);
    // `get_error` makes the keyring's `get` fail; that message must reach the caller unchanged
    // from both load and save.
    keyring->get_error = "Keychain unavailable: no bus";
    EXPECT_EQ(make_store().load().error(), "Keychain unavailable: no bus");
    EXPECT_EQ(make_store().save("lost").error(), "Keychain unavailable: no bus");
    EXPECT_EQ(read_file(data_file), before);

    // With no file and no key, a failed `set` stops the save before any write.
    fs::remove_all(data_file.parent_path());
    *keyring = {};
    // With no file and no key, a save must create a key, so a failing `set` stops it before even
    // the parent directory is made.
    keyring->set_error = "Could not store the encryption key in the keychain: denied";
    EXPECT_EQ(make_store().save("new").error(), keyring->set_error);
    EXPECT_FALSE(data_file_exists());
    EXPECT_FALSE(fs::exists(data_file.parent_path()));
}

TEST_F(EncryptedStoreTest, AKeyMadeBeforeAFailedWriteIsKeptAndReused) {
    fs::create_directories(data_file.parent_path());
    // A directory at the temporary path makes the write fail after the new key has already been
    // stored.
    fs::create_directory(fs::path(data_file).replace_extension("bin.tmp"));  // blocks the write
    auto saved = make_store().save("first");
    ASSERT_FALSE(saved);
    EXPECT_TRUE(saved.error().starts_with("Could not write " + data_file.string() + ".tmp: "))
        << saved.error();
    ASSERT_TRUE(keyring->password.has_value());
    const std::string key = *keyring->password;

    fs::remove(fs::path(data_file).replace_extension("bin.tmp"));
    ASSERT_TRUE(make_store().save("second"));
    // The retry reuses the key kept from the failed attempt instead of making another.
    EXPECT_EQ(keyring->password, key);
    EXPECT_EQ(make_store().load().value(), "second");
}

TEST_F(EncryptedStoreTest, AFailedSaveLeavesThePreviousFile) {
    arrange_saved("previous");
    const std::string before = read_file(data_file);
    // The same blocker with a key and file already present: the old file must stay loadable.
    fs::create_directory(fs::path(data_file).replace_extension("bin.tmp"));
    EXPECT_FALSE(make_store().save("next"));
    EXPECT_EQ(read_file(data_file), before);
    EXPECT_EQ(make_store().load().value(), "previous");
}

TEST_F(EncryptedStoreTest, ALeftoverTemporaryFileIsHarmless) {
    arrange_saved("real");
    const fs::path temporary = fs::path(data_file).replace_extension("bin.tmp");
    // A leftover temporary file longer than any real save must neither affect loading nor survive
    // into the next save's output.
    write_file(temporary, std::string(5000, 'x'));  // half a save, longer than the real file
    EXPECT_EQ(make_store().load().value(), "real");
    ASSERT_TRUE(make_store().save("newer"));
    EXPECT_FALSE(fs::exists(temporary));
    // 23 + 5 + 16 = 44 bytes: the 5 bytes of "newer", with nothing left over from the 5000-byte
    // leftover.
    EXPECT_EQ(fs::file_size(data_file), 23U + 5 + 16);
    EXPECT_EQ(make_store().load().value(), "newer");
}

TEST_F(EncryptedStoreTest, ClearingRemovesFileThenKeyAndStopsOnFailure) {
    arrange_saved("doc");
    // The file is removed before the key, so a failing key removal is reported with the file
    // already gone.
    keyring->remove_error = "Could not remove the encryption key from the keychain: denied";
    EXPECT_EQ(make_store().clear().error(), keyring->remove_error);
    EXPECT_FALSE(data_file_exists());

    // A data file that cannot be deleted keeps the key in place.
    *keyring = {};
    keyring->password = encode_hex(test_key);
    // A non-empty directory at the data path cannot be deleted. Clear stops there and never asks
    // the keyring to remove the key.
    fs::create_directories(data_file / "inside");
    auto cleared = make_store().clear();
    ASSERT_FALSE(cleared);
    EXPECT_TRUE(cleared.error().starts_with("Could not delete " + data_file.string() + ": "))
        << cleared.error();
    EXPECT_EQ(keyring->remove_calls, 0);
    EXPECT_TRUE(keyring->password.has_value());
}

TEST_F(EncryptedStoreTest, AfterLosingTheKeyOnlyClearingLetsSavingStartOver) {
    arrange_saved("old");
    // The file now exists without its key, the state in which saving refuses.
    keyring->password.reset();
    EXPECT_EQ(make_store().save("new").error(), key_missing_on_save);
    // The refusal comes before any new key is made, so the file is never left sealed under an
    // unknown key.
    EXPECT_EQ(keyring->set_calls, 0);
    ASSERT_TRUE(make_store().clear());
    ASSERT_TRUE(make_store().save("new"));
    // After clearing, the save starts over with exactly one new key.
    EXPECT_EQ(keyring->set_calls, 1);
    EXPECT_EQ(make_store().load().value(), "new");
}

}  // namespace
}  // namespace nivra::store
