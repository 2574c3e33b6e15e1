/*
 * Wraps OpenSSL's EVP interface for AES-256-GCM in two calls. `seal` encrypts in 256 KiB slices
 * and streams each ciphertext slice, then the 16-byte tag, to a caller's sink. `open_in_place`
 * decrypts a ciphertext-then-tag string inside its own buffer and checks the tag at the end. On
 * any failure it wipes and empties the buffer. Each call owns a fresh cipher context that is freed
 * on every return path.
 */
#include "store/gcm.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace nivra::store {

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Small enough to stay in cache between encrypting and writing.
constexpr std::size_t seal_slice = std::size_t{256} * 1024;
// EVP counts in int.
constexpr std::size_t open_slice = std::size_t{1} << 30U;

// The result may be null when allocation fails; both callers test `!context` before using it.
CipherContext new_context() { return {EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free}; }

// Slice sizes of 256 KiB and 1 GiB keep cipher lengths within int range.
int as_int(std::size_t size) { return static_cast<int>(size); }

Status encryption_failed() { return failure("Encryption failed."); }

}  // namespace

Status seal(const EncryptionKey& key, const Nonce& nonce,
            std::span<const std::uint8_t> associated_data, std::span<const std::uint8_t> plaintext,
            const ByteSink& sink) {
    const CipherContext context = new_context();
    int written = 0;
    // The associated data goes in with a null output buffer, so it only feeds the tag. The 12-byte
    // nonce matches GCM's default IV length, so no length ctrl call is needed.
    if (!context ||
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) !=
            1 ||
        EVP_EncryptUpdate(context.get(), nullptr, &written, associated_data.data(),
                          as_int(associated_data.size())) != 1) {
        return encryption_failed();
    }
    // This one buffer is reused for every slice. The extra EVP_MAX_BLOCK_LENGTH is headroom for
    // the output. With empty plaintext the loop never runs and only the tag reaches the sink.
    std::vector<std::uint8_t> slice(std::min(plaintext.size(), seal_slice) + EVP_MAX_BLOCK_LENGTH);
    while (!plaintext.empty()) {
        const std::size_t take = std::min(plaintext.size(), seal_slice);
        if (EVP_EncryptUpdate(context.get(), slice.data(), &written, plaintext.data(),
                              as_int(take)) != 1) {
            return encryption_failed();
        }
        // GCM is a stream mode, so `written` equals `take`. For 600 KiB of plaintext the sink
        // receives 256, 256 and then 88 KiB. A sink error ends the work immediately and is
        // returned unchanged.
        if (auto sent = sink({slice.data(), static_cast<std::size_t>(written)}); !sent) {
            return sent;
        }
        plaintext = plaintext.subspan(take);
    }
    std::array<std::uint8_t, EVP_MAX_BLOCK_LENGTH> last{};
    std::array<std::uint8_t, tag_size> tag{};
    // For GCM, the final step emits no bytes. Any output here is treated as a cipher failure.
    if (EVP_EncryptFinal_ex(context.get(), last.data(), &written) != 1 || written != 0 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, as_int(tag.size()), tag.data()) !=
            1) {
        return encryption_failed();
    }
    return sink(tag);
}

bool open_in_place(const EncryptionKey& key, const Nonce& nonce,
                   std::span<const std::uint8_t> associated_data, std::string& sealed) {
    const auto reject = [&] {
        // Never leave unauthenticated plaintext lying around in memory.
        OPENSSL_cleanse(sealed.data(), sealed.size());
        sealed.clear();
        return false;
    };
    // Fewer than 16 bytes cannot contain a tag, so the input is rejected before any cipher work.
    if (sealed.size() < tag_size) {
        return reject();
    }
    // For a 1000-byte input, bytes 0 to 983 are ciphertext and bytes 984 to 999 are the tag.
    const std::size_t length = sealed.size() - tag_size;
    auto* bytes = reinterpret_cast<std::uint8_t*>(sealed.data());
    std::array<std::uint8_t, tag_size> tag{};
    std::copy_n(bytes + length, tag_size, tag.begin());

    const CipherContext context = new_context();
    int written = 0;
    if (!context ||
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) !=
            1 ||
        EVP_DecryptUpdate(context.get(), nullptr, &written, associated_data.data(),
                          as_int(associated_data.size())) != 1) {
        return reject();
    }
    for (std::size_t at = 0; at < length;) {
        const std::size_t take = std::min(length - at, open_slice);
        // Input and output are the same bytes, so no second buffer is needed. The 1 GiB slices
        // keep each length within int range.
        if (EVP_DecryptUpdate(context.get(), bytes + at, &written, bytes + at, as_int(take)) != 1) {
            return reject();
        }
        at += take;
    }
    std::array<std::uint8_t, EVP_MAX_BLOCK_LENGTH> last{};
    // The expected tag must be set before the final step, and the final step is where verification
    // happens. If it fails, `reject` wipes the plaintext already written into `sealed`.
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, as_int(tag.size()), tag.data()) !=
            1 ||
        EVP_DecryptFinal_ex(context.get(), last.data(), &written) != 1) {
        return reject();
    }
    // Drops the trailing tag, leaving exactly the plaintext.
    sealed.resize(length);
    return true;
}

}  // namespace nivra::store
