#pragma once
// A read-only asset table over Brotli streams held in static storage, as the build embeds them.

#include "shell/assets.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

class BrotliAssets final : public AssetProvider {
  public:
    struct Entry {
        std::string_view key; // "/" + path relative to the front-end folder
        std::span<const std::uint8_t> compressed;
    };
    using PageHashes = std::map<std::string, std::vector<CspSourceHash>, std::less<>>;

    // Keys and bytes are borrowed, not copied: they must outlive the table.
    BrotliAssets(std::span<const Entry> entries, std::vector<CspSourceHash> global_hashes,
                 PageHashes page_hashes = {});

    void setup() override {}
    // A key without a leading "/" gets one; the match is exact and case-sensitive.
    std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override;
    std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> iter() const override;
    std::vector<CspSourceHash> csp_hashes(std::string_view page_key) const override;

  private:
    std::map<std::string_view, std::span<const std::uint8_t>, std::less<>> entries_;
    std::vector<CspSourceHash> global_hashes_;
    PageHashes page_hashes_;
};

// Decodes exactly one complete Brotli stream; nothing when the bytes are anything else.
std::optional<std::vector<std::uint8_t>>
brotli_decompress(std::span<const std::uint8_t> compressed);

} // namespace shell
