/*
 * Implements KeyFileStore on a single file: get reads the whole file and decodes it as a key, set
 * writes the key's hex text atomically, and remove deletes the file.
 */
#include "support/key_file_store.hpp"

#include <fstream>
#include <iterator>

#include "store/atomic_write.hpp"
#include "store/bytes.hpp"
#include "store/key_encoding.hpp"

namespace nivra::store::testing {

Result<std::optional<EncryptionKey>> KeyFileStore::get() {
    std::ifstream in(file_, std::ios::binary);
    // A file that cannot be opened counts as no key yet rather than as a failure.
    if (!in) {
        return std::nullopt;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto key = decode_key(text);
    if (!key) {
        return failure(std::move(key.error()));
    }
    return std::optional<EncryptionKey>(*key);
}

Status KeyFileStore::set(const EncryptionKey& key) {
    return write_atomically(file_, bytes_of(encode_hex(key)));
}

Status KeyFileStore::remove() {
    std::error_code ignored;
    // Errors are ignored, so a missing file or failed removal still reports success.
    std::filesystem::remove(file_, ignored);
    return {};
}

}  // namespace nivra::store::testing
