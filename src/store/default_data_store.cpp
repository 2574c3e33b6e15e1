/*
 * Builds the application's DataStore from the resolved data directory and a keychain key store,
 * and passes on any failure to resolve the directory; snapshots take their default place beside
 * the data file.
 */
#include "store/default_data_store.hpp"

#include "common/identity.hpp"
#include "store/data_directory.hpp"
#include "store/keychain_key_store.hpp"

namespace nivra::store {

Result<std::unique_ptr<DataStore>> open_default_data_store() {
    auto directory = application_data_directory();
    if (!directory) {
        return failure(std::move(directory.error()));
    }
    return std::make_unique<DataStore>(
        EncryptedStore(*directory / "nivra-data.bin",
                       std::make_unique<KeychainKeyStore>(std::string(identity::identifier),
                                                          "data-encryption-key")));
}

}  // namespace nivra::store
