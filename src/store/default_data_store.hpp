#pragma once

#include <memory>

#include "common/result.hpp"
#include "store/data_store.hpp"

namespace nivra::store {

// The store the application uses: `nivra-data.bin` in the application data
// directory, its key in the user's keyring (service "app.nivra", account
// "data-encryption-key"). Nothing is created on disk or in the keyring here.
[[nodiscard]] Result<std::unique_ptr<DataStore>> open_default_data_store();

}  // namespace nivra::store
