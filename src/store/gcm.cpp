#include "store/gcm.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

namespace nivra::store {

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Small enough to stay in cache between encrypting and writing.
constexpr std::size_t seal_slice = std::size_t{256} * 1024;
// EVP counts in int.
constexpr std::size_t open_slice = std::size_t{1} << 30U;

CipherContext new_context() { return {EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free}; }

int as_int(std::size_t size) { return static_cast<int>(size); }

Status encryption_failed() { return failure("Encryption failed."); }

}  // namespace

Status seal(const EncryptionKey& key, const Nonce& nonce,
            std::span<const std::uint8_t> associated_data, std::span<const std::uint8_t> plaintext,
            const ByteSink& sink) {
    const CipherContext context = new_context();
    int written = 0;
    if (!context ||
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) !=
            1 ||
        EVP_EncryptUpdate(context.get(), nullptr, &written, associated_data.data(),
                          as_int(associated_data.size())) != 1) {
        return encryption_failed();
    }
    std::vector<std::uint8_t> slice(std::min(plaintext.size(), seal_slice) + EVP_MAX_BLOCK_LENGTH);
    while (!plaintext.empty()) {
        const std::size_t take = std::min(plaintext.size(), seal_slice);
        if (EVP_EncryptUpdate(context.get(), slice.data(), &written, plaintext.data(),
                              as_int(take)) != 1) {
            return encryption_failed();
        }
        if (auto sent = sink({slice.data(), static_cast<std::size_t>(written)}); !sent) {
            return sent;
        }
        plaintext = plaintext.subspan(take);
    }
    std::array<std::uint8_t, EVP_MAX_BLOCK_LENGTH> last{};
    std::array<std::uint8_t, tag_size> tag{};
    if (EVP_EncryptFinal_ex(context.get(), last.data(), &written) != 1 || written != 0 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, as_int(tag.size()), tag.data()) !=
            1) {
        return encryption_failed();
    }
    return sink(tag);
}

std::optional<std::string> open(const EncryptionKey& key, const Nonce& nonce,
                                std::span<const std::uint8_t> associated_data,
                                std::span<const std::uint8_t> sealed) {
    if (sealed.size() < tag_size) {
        return std::nullopt;
    }
    std::span<const std::uint8_t> ciphertext = sealed.first(sealed.size() - tag_size);
    std::array<std::uint8_t, tag_size> tag{};
    std::ranges::copy(sealed.last(tag_size), tag.begin());

    const CipherContext context = new_context();
    int written = 0;
    if (!context ||
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) !=
            1 ||
        EVP_DecryptUpdate(context.get(), nullptr, &written, associated_data.data(),
                          as_int(associated_data.size())) != 1) {
        return std::nullopt;
    }
    std::string plaintext(ciphertext.size(), '\0');
    auto* out = reinterpret_cast<std::uint8_t*>(plaintext.data());
    bool ok = true;
    while (ok && !ciphertext.empty()) {
        const std::size_t take = std::min(ciphertext.size(), open_slice);
        ok = EVP_DecryptUpdate(context.get(), out, &written, ciphertext.data(), as_int(take)) == 1;
        out += written;
        ciphertext = ciphertext.subspan(take);
    }
    std::array<std::uint8_t, EVP_MAX_BLOCK_LENGTH> last{};
    ok = ok &&
         EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, as_int(tag.size()), tag.data()) ==
             1 &&
         EVP_DecryptFinal_ex(context.get(), last.data(), &written) == 1;
    if (!ok) {
        // Never leave unauthenticated plaintext lying around in memory.
        OPENSSL_cleanse(plaintext.data(), plaintext.size());
        return std::nullopt;
    }
    return plaintext;
}

}  // namespace nivra::store
