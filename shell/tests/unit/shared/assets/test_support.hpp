#pragma once
// Small helpers shared by the asset tests: fixture tables and files on disk.

#include "shell/brotli_assets.hpp"

#include <brotli/encode.h>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace assets_test {

inline std::vector<std::uint8_t> bytes_of(std::string_view text) {
    return {text.begin(), text.end()};
}

inline std::string text_of(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

inline std::vector<std::uint8_t> brotli(const std::vector<std::uint8_t>& plain) {
    std::size_t size = BrotliEncoderMaxCompressedSize(plain.size());
    std::vector<std::uint8_t> out(size);
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, plain.size(), plain.data(),
                          &size, out.data());
    out.resize(size);
    return out;
}

inline std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string frontend_file(std::string_view relative) {
    return std::string(FRONTEND_DIR) + "/" + std::string(relative);
}

// A table made in the test: the stored bytes are given as they are, so a test can corrupt them.
class FixtureTable {
  public:
    FixtureTable& add_stored(std::string key, std::vector<std::uint8_t> stored) {
        keys_.push_back(std::make_unique<std::string>(std::move(key)));
        stored_.push_back(std::make_unique<std::vector<std::uint8_t>>(std::move(stored)));
        return *this;
    }
    FixtureTable& add(std::string key, std::string_view plain) {
        return add_stored(std::move(key), brotli(bytes_of(plain)));
    }

    shell::BrotliAssets build(std::vector<shell::CspSourceHash> global = {},
                              shell::BrotliAssets::PageHashes pages = {}) const {
        std::vector<shell::BrotliAssets::Entry> entries;
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            entries.push_back({*keys_[i], *stored_[i]});
        }
        return shell::BrotliAssets(entries, std::move(global), std::move(pages));
    }

  private:
    // Held by pointer so that the table's borrowed views stay valid as entries are added.
    std::vector<std::unique_ptr<std::string>> keys_;
    std::vector<std::unique_ptr<std::vector<std::uint8_t>>> stored_;
};

} // namespace assets_test
