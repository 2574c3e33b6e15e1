#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/hex.hpp"
#include "common/result.hpp"
#include "store/key_store.hpp"

namespace nivra::store {

// Reads a key back from its stored text: surrounding Unicode white space is
// ignored, the rest must be exactly 64 hex digits (either case).
[[nodiscard]] Result<EncryptionKey> decode_key(std::string_view stored);

}  // namespace nivra::store
