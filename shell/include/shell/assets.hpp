#pragma once
// The built-in front-end as the shell sees it: a read-only table of compressed files.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shell {

// Where the shell serves the built-in front-end: its private scheme, on its one host.
inline constexpr std::string_view builtin_scheme = "app";
inline constexpr std::string_view builtin_origin = "app://localhost";

struct CspSourceHash {
    enum class Kind { Script = 0, Style = 1 };
    Kind kind;
    std::string source; // "'sha256-<base64>'"
};

class AssetProvider {
  public:
    virtual ~AssetProvider() = default;

    // Called once when the shell starts using the table.
    virtual void setup() = 0;
    // The plain bytes of an entry; nothing when the key is absent or its bytes do not decode.
    virtual std::optional<std::vector<std::uint8_t>> get(std::string_view key) const = 0;
    // Every entry as key and stored (compressed) bytes.
    virtual std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>>
    iter() const = 0;
    // The global hash list followed by the entries for that page key.
    virtual std::vector<CspSourceHash> csp_hashes(std::string_view page_key) const = 0;
};

} // namespace shell
