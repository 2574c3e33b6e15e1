#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "common/result.hpp"

namespace nivra::store {

// The 256-bit key of the data file.
using EncryptionKey = std::array<std::uint8_t, 32>;

// Where the data file's key is kept. `get` tells "no key stored" (an empty
// optional) apart from a failure to read one (an error text): only the first
// may ever lead to a new key.
class KeyStore {
  public:
    virtual ~KeyStore() = default;

    [[nodiscard]] virtual Result<std::optional<EncryptionKey>> get() = 0;
    [[nodiscard]] virtual Status set(const EncryptionKey& key) = 0;
    // Removing a key that is not there succeeds.
    [[nodiscard]] virtual Status remove() = 0;
};

}  // namespace nivra::store
