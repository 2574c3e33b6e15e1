// The data file as found on disk: its header, nonce, ciphertext and tag may
// be anything a damaged disk or another program left there.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "store/encrypted_store.hpp"
#include "store/utf8.hpp"

namespace {

namespace fs = std::filesystem;
using nivra::store::EncryptionKey;

// Always the same key, as a keyring that answers at once.
class FixedKeyStore final : public nivra::store::KeyStore {
  public:
    nivra::Result<std::optional<EncryptionKey>> get() override { return key_; }
    nivra::Status set(const EncryptionKey& key) override {
        key_ = key;
        return {};
    }
    nivra::Status remove() override { return {}; }

  private:
    EncryptionKey key_{0x6e, 0x69, 0x76, 0x72, 0x61, 0x2d, 0x66, 0x75, 0x7a, 0x7a, 0x2d,
                       0x6b, 0x65, 0x79, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                       0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x10, 0x11};
};

const fs::path& data_file() {
    static const fs::path path = [] {
        std::string folder = (fs::temp_directory_path() / "nivra-fuzz-XXXXXX").string();
        if (::mkdtemp(folder.data()) == nullptr) {
            std::abort();
        }
        return fs::path(folder) / "nivra-data.bin";
    }();
    return path;
}

std::string file_bytes() {
    std::ifstream in(data_file(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put_file_bytes(std::string_view bytes) {
    std::ofstream out(data_file(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

// The first byte picks how the rest is used:
//   0: the rest is the data file as it lies on disk;
//   1: the rest is a document, saved and then loaded back;
//   2: as 1, then one byte of the saved file is changed before the load
//      (its place and the change taken from the document's first bytes).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const int mode = data[0] % 3;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    nivra::store::EncryptedStore store(data_file(), std::make_unique<FixedKeyStore>());

    if (mode == 0) {
        put_file_bytes(rest);
        (void)store.load();
        return 0;
    }
    if (!store.save(rest)) {
        std::abort();  // nothing on this folder can fail
    }
    if (mode == 2 && rest.size() >= 3) {
        std::string bytes = file_bytes();
        const std::size_t at = ((static_cast<std::size_t>(data[1]) << 8U) | data[2]) % bytes.size();
        const auto change = static_cast<char>(data[3 % size] | 1U);
        bytes[at] = static_cast<char>(bytes[at] ^ change);
        put_file_bytes(bytes);
        // A changed byte anywhere is caught: the magic, the nonce or the tag.
        if (store.load()) {
            std::abort();
        }
        return 0;
    }
    // What was saved loads back unchanged, unless it was not text at all.
    const auto loaded = store.load();
    const bool text = nivra::store::is_valid_utf8(rest);
    if (text != loaded.has_value() || (loaded && (!*loaded || **loaded != rest))) {
        std::abort();
    }
    return 0;
}
