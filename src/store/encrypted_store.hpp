#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "store/key_store.hpp"

namespace nivra::store {

// The user's whole document as one AES-256-GCM encrypted file:
//   "NIVRA-ENC-1" (11 bytes) | nonce (12) | ciphertext (n) | tag (16)
// with the magic as associated data. The key lives in a `KeyStore`.
//
// Existing data comes first: a load never writes, a save never makes a new
// key while a data file exists, and the file is only ever replaced whole.
// Not thread-safe; `DataStore` serialises access.
class EncryptedStore {
  public:
    EncryptedStore(std::filesystem::path data_file, std::unique_ptr<KeyStore> keys);

    // The document text, or nothing when there is no data file (the key store
    // is then not consulted).
    [[nodiscard]] Result<std::optional<std::string>> load();
    // Encrypts `text` and replaces the data file with it, making a key first
    // when none is stored and no data file exists.
    [[nodiscard]] Status save(std::string_view text);
    // Deletes the data file, then the key.
    [[nodiscard]] Status clear();

    // For snapshots: the data file's path, and the document of a copy of the
    // data file (`image`, its bytes), decrypted with the current key in memory
    // only. Fails as `load` does on the same bytes.
    [[nodiscard]] const std::filesystem::path& data_file() const { return data_file_; }
    [[nodiscard]] Result<std::string> open_image(std::string image);

    // The lost key: what stands between the data file and its key, the key
    // itself for the recovery code, and the two ways back. None of them
    // writes the data file.
    enum class KeyState {
        no_file,   // nothing to open
        opens,     // the stored key opens the file
        missing,   // a file, but no key stored
        mismatch,  // a key that fails authentication: another key, or a damaged file
    };
    // A locked or unreachable keyring, an unreadable or foreign file: an error.
    [[nodiscard]] Result<KeyState> key_state();
    // The stored key; an error when there is none.
    [[nodiscard]] Result<EncryptionKey> stored_key();
    // Stores `key` in the key store, but only once it has opened the data
    // file in memory; the file itself is not touched. False when the key
    // does not open the file: nothing was changed.
    [[nodiscard]] Result<bool> recover_key(const EncryptionKey& key);
    // Renames a data file that no stored key opens to
    // nivra-data.unreadable-<time>.bin beside it, never over another file;
    // answers the new path. Refused while the stored key opens the file.
    [[nodiscard]] Result<std::filesystem::path> move_aside(
        std::chrono::system_clock::time_point now);

  private:
    [[nodiscard]] Result<std::string> decrypt(std::string header, std::string sealed);

    std::filesystem::path data_file_;
    std::unique_ptr<KeyStore> keys_;
};

}  // namespace nivra::store
