/*
 * Compresses a string in one call with Brotli's default quality and window in text mode, returning
 * just the compressed bytes.
 */
#pragma once

#include <brotli/encode.h>

#include <cstdint>
#include <string>
#include <vector>

// Compresses text the way tools/embed_page stores page files.
inline std::vector<unsigned char> brotli_pack(const std::string& text) {
    // The buffer starts at Brotli's worst-case bound, size goes in as that capacity and comes back
    // as the bytes written, and the vector is cut to it.
    std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(text.size()));
    std::size_t size = out.size();
    BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT,
                          text.size(), reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                          out.data());
    out.resize(size);
    return out;
}
