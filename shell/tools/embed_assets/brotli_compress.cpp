/*
 * Compresses a whole buffer in one call, into a vector allocated at Brotli's worst-case size and
 * then cut to the length really written.
 */
#include "brotli_compress.hpp"

#include <brotli/encode.h>

namespace embed {

shell::Result<std::vector<std::uint8_t>> brotli_compress(std::span<const std::uint8_t> plain) {
    std::size_t size = BrotliEncoderMaxCompressedSize(plain.size());
    // Brotli answers 0 when the bound would not fit in size_t.
    if (size == 0) {
        return shell::Error{"file too large to compress"};
    }
    std::vector<std::uint8_t> compressed(size);
    // size goes in as the room available and comes back as the length of the stream.
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                               plain.size(), plain.data(), &size, compressed.data())) {
        return shell::Error{"Brotli compression failed"};
    }
    compressed.resize(size);
    return compressed;
}

} // namespace embed
