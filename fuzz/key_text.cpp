// The key text read back from the keyring, where any bytes may be stored.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/hex.hpp"
#include "store/key_encoding.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto key = nivra::store::decode_key(text);
    if (!key) {
        return 0;
    }
    // A key that was read must read back the same from its own text.
    const auto again = nivra::store::decode_key(nivra::encode_hex(*key));
    if (size < 64 || !again || *again != *key) {
        std::abort();
    }
    return 0;
}
