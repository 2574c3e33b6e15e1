/*
 * Keeps the key in the Secret Service through libsecret as 64-character hex text, found by its
 * "service" and "account" attributes. Each of `get`, `set` and `remove` opens the service anew
 * with `open_entry`. That call searches every matching item and sorts them into locked and
 * unlocked. A match that is still locked is reported as "the keyring is locked", not as an absent
 * key, so a locked keyring never looks empty. Keyring errors are prefixed by each method's own
 * `failed` lambda.
 */
#include "store/keychain_key_store.hpp"

#include <libsecret/secret.h>
#include <openssl/crypto.h>

#include <memory>
#include <string_view>
#include <vector>

#include "common/glib_ptr.hpp"
#include "store/key_encoding.hpp"
#include "store/secret_schema.hpp"
#include "store/utf8.hpp"

namespace nivra::store {

namespace {

// Unrefs each item the search returned, then frees the list itself.
struct ItemListFree {
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
struct HashTableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct SecretValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};

using ServicePtr = GObjectPtr<SecretService>;
using CollectionPtr = GObjectPtr<SecretCollection>;
using ItemPtr = GObjectPtr<SecretItem>;
using ItemList = std::unique_ptr<GList, ItemListFree>;
using Attributes = std::unique_ptr<GHashTable, HashTableUnref>;
using ValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;

constexpr std::string_view keyring_locked = "the keyring is locked";
// The label the keyring shows for the item when this code creates it.
constexpr const char* item_label = "Nivra data encryption key";

// Owns the GError that a GLib call reports through its out-parameter.
class ErrorSlot {
  public:
    ErrorSlot() = default;
    ErrorSlot(const ErrorSlot&) = delete;
    ErrorSlot& operator=(const ErrorSlot&) = delete;
    ~ErrorSlot() {
        if (raw_ != nullptr) {
            g_error_free(raw_);
        }
    }
    // GLib expects the slot to be null when a call starts. A slot is reused below only after
    // `failed()` has shown it is still empty.
    GError** out() { return &raw_; }
    [[nodiscard]] bool failed() const { return raw_ != nullptr; }
    [[nodiscard]] std::string message() const {
        // Used when a call failed without filling the slot, such as a null result from
        // `secret_service_get_sync`.
        return raw_ != nullptr ? std::string(raw_->message) : std::string("unknown error");
    }

  private:
    GError* raw_ = nullptr;
};

Result<ServicePtr> open_service() {
    ErrorSlot error;
    // SECRET_SERVICE_OPEN_SESSION opens the session that secret values travel through. Its error
    // reaches callers as "Keychain unavailable: ..." without their own prefix.
    ServicePtr service(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, error.out()));
    if (!service) {
        return failure("Keychain unavailable: " + error.message());
    }
    return service;
}

// Every item with our identity, in any collection, locked or not.
struct Matches {
    ItemList list{nullptr};
    // These pointers are borrowed from `list` and stay valid only while `list` holds its
    // references.
    std::vector<SecretItem*> unlocked;
    bool any_locked = false;
};

// The keyring, opened anew, and what it holds under our identity.
struct Entry {
    ServicePtr service;
    Attributes attributes;
    Matches matches;
};

// `failed` turns a keyring error description into the caller's message.
template <class Failed>
Result<Entry> open_entry(const std::string& service_name, const std::string& account,
                         const Failed& failed) {
    auto service = open_service();
    if (!service) {
        return failure(std::move(service.error()));
    }
    // The table has no destroy functions, so it only borrows the key and value strings.
    Entry entry{std::move(*service), Attributes(g_hash_table_new(g_str_hash, g_str_equal)), {}};
    // The table borrows the strings, which outlive the entry.
    g_hash_table_insert(entry.attributes.get(), const_cast<char*>("service"),
                        const_cast<char*>(service_name.c_str()));
    g_hash_table_insert(entry.attributes.get(), const_cast<char*>("account"),
                        const_cast<char*>(account.c_str()));

    ErrorSlot error;
    Matches& matches = entry.matches;
    // SECRET_SEARCH_ALL returns every match, not just the first. Without an unlock flag, locked
    // items come back still locked.
    matches.list.reset(secret_service_search_sync(entry.service.get(), nullptr,
                                                  entry.attributes.get(), SECRET_SEARCH_ALL,
                                                  nullptr, error.out()));
    // Success is judged by the error slot, not by the list. An empty result is a null list, which
    // means no items rather than a failure.
    if (error.failed()) {
        return failed(error.message());
    }
    for (GList* node = matches.list.get(); node != nullptr; node = node->next) {
        auto* item = static_cast<SecretItem*>(node->data);
        if (secret_item_get_locked(item) != FALSE) {
            matches.any_locked = true;
        } else {
            matches.unlocked.push_back(item);
        }
    }
    return entry;
}

// Stores `value` as a new item in the default keyring, refusing a locked one.
template <class Failed>
Status create_item(const Entry& entry, SecretValue* value, const Failed& failed) {
    ErrorSlot error;
    const CollectionPtr collection(
        secret_collection_for_alias_sync(entry.service.get(), SECRET_COLLECTION_DEFAULT,
                                         SECRET_COLLECTION_NONE, nullptr, error.out()));
    if (error.failed()) {
        return failed(error.message());
    }
    // No error and no collection means no default keyring exists yet.
    if (!collection) {
        // No default keyring yet: the Secret Service makes one (it may ask the user).
        if (secret_password_storev_binary_sync(generic_password_schema(), entry.attributes.get(),
                                               SECRET_COLLECTION_DEFAULT, item_label, value,
                                               nullptr, error.out()) == FALSE) {
            return failed(error.message());
        }
        return {};
    }
    // A locked default keyring is refused with the same locked text that `get` uses.
    if (secret_collection_get_locked(collection.get()) != FALSE) {
        return failed(std::string(keyring_locked));
    }
    // SECRET_ITEM_CREATE_REPLACE replaces an item with the same attributes in this collection.
    // `item` is held only so that its reference is released.
    const ItemPtr item(secret_item_create_sync(collection.get(), generic_password_schema(),
                                               entry.attributes.get(), item_label, value,
                                               SECRET_ITEM_CREATE_REPLACE, nullptr, error.out()));
    if (error.failed()) {
        return failed(error.message());
    }
    return {};
}

}  // namespace

KeychainKeyStore::KeychainKeyStore(std::string service, std::string account)
    : service_(std::move(service)), account_(std::move(account)) {}

Result<std::optional<EncryptionKey>> KeychainKeyStore::get() {
    const auto failed = [](const std::string& error) {
        return failure("Could not read the encryption key from the keychain: " + error);
    };
    auto entry = open_entry(service_, account_, failed);
    if (!entry) {
        return failure(std::move(entry.error()));
    }
    const Matches& matches = entry->matches;
    // A locked match with no unlocked one is an error, not an empty result. Only an empty result
    // may lead a caller to make a new key.
    if (matches.unlocked.empty()) {
        if (matches.any_locked) {
            return failed(std::string(keyring_locked));
        }
        return std::nullopt;
    }
    // Any unlocked copy will do, because `set` writes the same key into all of them.
    SecretItem* item = matches.unlocked.front();
    ErrorSlot error;
    // The search did not load secrets, so the secret is fetched explicitly before
    // `secret_item_get_secret`.
    if (secret_item_load_secret_sync(item, nullptr, error.out()) == FALSE) {
        return failed(error.message());
    }
    // The value's reference is released by ValuePtr. A null value is reported as a locked keyring.
    const ValuePtr value(secret_item_get_secret(item));
    if (!value) {
        return failed(std::string(keyring_locked));
    }
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    const std::string_view password(bytes, length);
    // The text must be UTF-8 before `decode_key` trims Unicode white space from it.
    if (!is_valid_utf8(password)) {
        return failed("the stored password is not UTF-8 text");
    }
    auto key = decode_key(password);
    if (!key) {
        // Format errors from `decode_key` are returned as they are, without the keychain prefix.
        return failure(std::move(key.error()));
    }
    return std::optional<EncryptionKey>(*key);
}

Status KeychainKeyStore::set(const EncryptionKey& key) {
    const auto failed = [](const std::string& error) {
        return failure("Could not store the encryption key in the keychain: " + error);
    };
    auto entry = open_entry(service_, account_, failed);
    if (!entry) {
        return failure(std::move(entry.error()));
    }
    const Matches& matches = entry->matches;
    std::string hex = encode_hex(key);
    const ValuePtr value(
        secret_value_new(hex.c_str(), static_cast<gssize>(hex.size()), "text/plain"));
    // The hex text is wiped right after it is handed to `secret_value_new`, so this string does
    // not keep the key.
    OPENSSL_cleanse(hex.data(), hex.size());
    // With no unlocked copy, a locked one blocks the write. Otherwise the first item is created
    // here.
    if (matches.unlocked.empty()) {
        if (matches.any_locked) {
            return failed(std::string(keyring_locked));
        }
        return create_item(*entry, value.get(), failed);
    }
    // Replace every copy, so whichever one is read later holds this key.
    for (SecretItem* item : matches.unlocked) {
        ErrorSlot error;
        if (secret_item_set_secret_sync(item, value.get(), nullptr, error.out()) == FALSE) {
            return failed(error.message());
        }
    }
    return {};
}

Status KeychainKeyStore::remove() {
    const auto failed = [](const std::string& error) {
        return failure("Could not remove the encryption key from the keychain: " + error);
    };
    auto entry = open_entry(service_, account_, failed);
    if (!entry) {
        return failure(std::move(entry.error()));
    }
    const Matches& matches = entry->matches;
    // Locked copies cannot be deleted. Refusing before deleting anything keeps `remove` from
    // reporting success while such a copy would remain.
    if (matches.any_locked) {
        return failed(std::string(keyring_locked));
    }
    // With no matches the loop does nothing, and that counts as success. A failure stops the loop,
    // and items already deleted stay deleted.
    for (SecretItem* item : matches.unlocked) {
        ErrorSlot error;
        if (secret_item_delete_sync(item, nullptr, error.out()) == FALSE) {
            return failed(error.message());
        }
    }
    return {};
}

}  // namespace nivra::store
