/*
 * Runs KeychainKeyStore against a real Secret Service keyring through libsecret: storing, reading,
 * replacing and removing the key, reading hex that others wrote, and reporting a locked keyring or
 * an unreachable service as errors. Helpers read, write and lock the keyring directly under the
 * same service and account attributes, so a test can see or change what the store keeps.
 * EncryptedStore on this store shows that a locked keyring leaves the data file alone.
 */
#include "store/keychain_key_store.hpp"

#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <cstdlib>
#include <iostream>
#include <memory>

#include "store/encrypted_store.hpp"
#include "store/key_encoding.hpp"
#include "store/secret_schema.hpp"
#include "temp_dir.hpp"

// These tests use a real gnome-keyring: ctest runs each one through
// with-fresh-keyring.sh, on a private bus with a fresh keyring of its own.

namespace nivra::store {
namespace {

constexpr const char* service_name = "app.nivra";
constexpr const char* account_name = "data-encryption-key";
// The read error that a locked keyring gives, both from the store directly and through
// EncryptedStore's load and save.
constexpr std::string_view locked_read =
    "Could not read the encryption key from the keychain: the keyring is locked";

EncryptionKey key_of(std::uint8_t fill) {
    EncryptionKey key{};
    key.fill(fill);
    key[0] = 0x01;  // a leading zero digit in the hex form
    return key;
}

// What the keyring itself holds for our item, read past the store.
std::optional<std::string> raw_password() {
    GError* error = nullptr;
    // A null password with no error means no item came back, which the locked test shows also
    // happens when the keyring is locked.
    gchar* password =
        secret_password_lookup_sync(generic_password_schema(), nullptr, &error, "service",
                                    service_name, "account", account_name, nullptr);
    EXPECT_EQ(error, nullptr);
    if (password == nullptr) {
        return std::nullopt;
    }
    std::string copy(password);
    secret_password_free(password);
    return copy;
}

void store_raw_password(const std::string& password) {
    GError* error = nullptr;
    // Writes into the default collection under the same attributes, so it replaces any item the
    // store saved there.
    ASSERT_TRUE(secret_password_store_sync(generic_password_schema(), SECRET_COLLECTION_DEFAULT,
                                           "test", password.c_str(), nullptr, &error, "service",
                                           service_name, "account", account_name, nullptr));
}

void lock_default_keyring() {
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    ASSERT_NE(service, nullptr);
    SecretCollection* collection = secret_collection_for_alias_sync(
        service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    ASSERT_NE(collection, nullptr);
    GList* objects = g_list_append(nullptr, collection);
    // The call returns how many objects it locked; zero would mean the keyring stayed open and the
    // lock tests would prove nothing.
    ASSERT_GT(secret_service_lock_sync(service, objects, nullptr, nullptr, &error), 0);
    g_list_free(objects);
    g_object_unref(collection);
    g_object_unref(service);
}

class KeychainKeyStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Without a session bus there is no keyring to test, so the test is skipped, unless
        // NIVRA_REQUIRE_KEYRING says one was expected, in which case it fails.
        if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
            if (std::getenv("NIVRA_REQUIRE_KEYRING") != nullptr) {
                FAIL() << "no session bus, though a keyring was promised";
            }
            GTEST_SKIP() << "no session bus: run through with-fresh-keyring.sh or ctest";
        }
    }

    KeychainKeyStore keys{service_name, account_name};
};

TEST_F(KeychainKeyStoreTest, StoresReadsReplacesAndDeletes) {
    // An empty keyring reads as a value holding no key, not as an error.
    EXPECT_EQ(keys.get().value(), std::nullopt);
    EXPECT_TRUE(keys.remove()) << "removing a missing key succeeds";

    ASSERT_TRUE(keys.set(key_of(0xAB)));
    EXPECT_EQ(keys.get().value(), key_of(0xAB));
    EXPECT_EQ(raw_password(), encode_hex(key_of(0xAB)));

    // A second set replaces the item: both the store and a raw lookup see only the new key.
    ASSERT_TRUE(keys.set(key_of(0x5C)));
    EXPECT_EQ(keys.get().value(), key_of(0x5C));
    EXPECT_EQ(raw_password(), encode_hex(key_of(0x5C)));

    ASSERT_TRUE(keys.remove());
    EXPECT_EQ(keys.get().value(), std::nullopt);
    EXPECT_EQ(raw_password(), std::nullopt);
}

TEST_F(KeychainKeyStoreTest, DecodesPasswordsStoredByOthers) {
    std::string upper = encode_hex(key_of(0xEF));
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // Uppercase digits wrapped in spaces and a newline still decode to the same key.
    store_raw_password("  " + upper + "\n");
    EXPECT_EQ(keys.get().value(), key_of(0xEF));

    // Dropping the first two digits leaves 62, one byte short, which is a format error rather than
    // a missing key.
    store_raw_password(encode_hex(key_of(0xEF)).substr(2));
    EXPECT_EQ(keys.get().error(), "The stored encryption key has an unexpected format.");
}

TEST_F(KeychainKeyStoreTest, ALockedKeyIsAnErrorNeverAMissingKey) {
    const testing::TempDir dir;
    const auto data_file = dir.path() / "nivra-data.bin";
    EncryptedStore store(data_file, std::make_unique<KeychainKeyStore>(service_name, account_name));
    // The first save makes and stores a key, so the item exists before the keyring is locked.
    ASSERT_TRUE(store.save("the real document"));
    lock_default_keyring();
    // The pitfall: a plain lookup cannot tell a locked key from a missing one.
    EXPECT_EQ(raw_password(), std::nullopt);

    EXPECT_EQ(keys.get().error(), locked_read);
    EXPECT_EQ(keys.set(key_of(0x11)).error(),
              "Could not store the encryption key in the keychain: the keyring is locked");
    EXPECT_EQ(keys.remove().error(),
              "Could not remove the encryption key from the keychain: the keyring is locked");

    const std::string before = testing::read_file(data_file);
    // Both load and save stop at reading the key, so the file written before the lock is
    // unchanged.
    EXPECT_EQ(store.load().error(), locked_read);
    EXPECT_EQ(store.save("a new document").error(), locked_read);
    EXPECT_EQ(testing::read_file(data_file), before);
}

TEST_F(KeychainKeyStoreTest, ALockedKeyringGetsNoNewKeyAndNoFile) {
    lock_default_keyring();
    const testing::TempDir dir;
    const auto data_file = dir.path() / "nivra-data.bin";
    EncryptedStore store(data_file, std::make_unique<KeychainKeyStore>(service_name, account_name));
    // With no key yet, save must store a new one first; the locked keyring refuses it and no data
    // file is written.
    EXPECT_EQ(store.save("first").error(),
              "Could not store the encryption key in the keychain: the keyring is locked");
    EXPECT_FALSE(std::filesystem::exists(data_file));
}

TEST_F(KeychainKeyStoreTest, WithoutASecretServiceTheKeychainIsUnavailable) {
    // In a child process, so the bus connection GLib keeps is a fresh one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
            std::string outcome;
            {
                const testing::TempDir dir;
                EncryptedStore store(
                    dir.path() / "nivra-data.bin",
                    std::make_unique<KeychainKeyStore>(service_name, account_name));
                // Without a data file the keychain is never asked.
                if (store.load().value() == std::nullopt) {
                    outcome = "nothing loaded; ";
                }
                outcome += store.save("x").error();
            }
            std::cerr << outcome;
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "nothing loaded; Keychain unavailable: .+");
}

}  // namespace
}  // namespace nivra::store
