#pragma once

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

  private:
    [[nodiscard]] Result<std::string> decrypt(std::string header, std::string sealed);

    std::filesystem::path data_file_;
    std::unique_ptr<KeyStore> keys_;
};

}  // namespace nivra::store
