#pragma once

#include <cstddef>
#include <string_view>

#include "store/gcm.hpp"

namespace nivra::store {

// The data file's layout: magic | nonce | ciphertext | tag.
inline constexpr std::string_view data_file_magic = "NIVRA-ENC-1";
inline constexpr std::size_t data_file_header_size = data_file_magic.size() + nonce_size;
// An empty document's file; nothing shorter can be one of ours.
inline constexpr std::size_t smallest_data_file_size = data_file_header_size + tag_size;

}  // namespace nivra::store
