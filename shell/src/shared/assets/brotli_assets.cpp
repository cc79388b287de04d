/*
 * Serves built-in files that are held brotli-compressed and unpacks them anew on each get. The
 * constructor indexes the entries by key, get finds one and passes its bytes to brotli_decompress,
 * and iter hands out the compressed bytes as they are stored. Beside the files it keeps content
 * security policy hashes, some for every page and some for a single page.
 */
#include "shell/brotli_assets.hpp"

#include <algorithm>
#include <array>
#include <brotli/decode.h>
#include <memory>

namespace shell {

namespace {

// Lets unique_ptr free the decoder on every return path of the loop below.
struct DecoderDestroy {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};
using Decoder = std::unique_ptr<BrotliDecoderState, DecoderDestroy>;

constexpr std::size_t chunk_size = 4096;

} // namespace

// Gives the plain bytes only when the input is exactly one complete stream; otherwise what was
// unpacked so far is dropped.
std::optional<std::vector<std::uint8_t>>
brotli_decompress(std::span<const std::uint8_t> compressed) {
    Decoder decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> plain;
    // Only a starting size, as the plain length is not known beforehand; the vector grows when it
    // needs more.
    plain.reserve(compressed.size());
    std::array<std::uint8_t, chunk_size> output;

    std::size_t consumed = 0;
    std::size_t available_in = 0;
    const std::uint8_t* next_in = nullptr;
    for (;;) {
        // Feed the stored stream a chunk at a time, as a reader over a file would.
        if (available_in == 0 && consumed < compressed.size()) {
            // 10000 bytes go in as 4096, 4096 and 1808. The decoder moves next_in and available_in
            // itself, so a new chunk may only be set once the last is used up.
            available_in = std::min(chunk_size, compressed.size() - consumed);
            next_in = compressed.data() + consumed;
            consumed += available_in;
        }
        std::size_t available_out = output.size();
        std::uint8_t* next_out = output.data();
        const auto result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                          &available_out, &next_out, nullptr);
        // The decoder has moved next_out past what it wrote. This comes before the result is
        // examined because the final round can carry output too.
        plain.insert(plain.end(), output.data(), next_out);
        switch (result) {
        case BROTLI_DECODER_RESULT_SUCCESS:
            // Bytes after the end of the stream mean the entry is not one stream.
            if (available_in != 0 || consumed != compressed.size()) {
                return std::nullopt;
            }
            return plain;
        // The buffer is full; the next round offers it empty again and goes on with any input left
        // over.
        case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
            break;
        case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
            // Empty input ends here as well, since 0 bytes consumed equals its size.
            if (consumed == compressed.size()) {
                return std::nullopt; // cut short
            }
            break;
        case BROTLI_DECODER_RESULT_ERROR:
            return std::nullopt;
        }
    }
}

BrotliAssets::BrotliAssets(std::span<const Entry> entries, std::vector<CspSourceHash> global_hashes,
                           PageHashes page_hashes)
    : global_hashes_(std::move(global_hashes)), page_hashes_(std::move(page_hashes)) {
    for (const auto& entry : entries) {
        entries_.emplace(entry.key, entry.compressed);
    }
}

std::optional<std::vector<std::uint8_t>> BrotliAssets::get(std::string_view key) const {
    // "index.html" is looked up as "/index.html". An absent key and an entry that fails to unpack
    // both give nullopt.
    std::string normalised;
    if (!key.starts_with('/')) {
        normalised.reserve(key.size() + 1);
        normalised.push_back('/');
    }
    normalised.append(key);
    const auto found = entries_.find(std::string_view(normalised));
    if (found == entries_.end()) {
        return std::nullopt;
    }
    return brotli_decompress(found->second);
}

std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> BrotliAssets::iter() const {
    return {entries_.begin(), entries_.end()};
}

// Unlike in get, the key is looked up exactly as given, with no leading "/" added. A page without
// hashes of its own gets the global ones alone.
std::vector<CspSourceHash> BrotliAssets::csp_hashes(std::string_view page_key) const {
    std::vector<CspSourceHash> hashes = global_hashes_;
    if (const auto page = page_hashes_.find(page_key); page != page_hashes_.end()) {
        hashes.insert(hashes.end(), page->second.begin(), page->second.end());
    }
    return hashes;
}

} // namespace shell
