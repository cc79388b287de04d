// The private scheme's reading of a request address: the path and the keys looked up for
// it, and whether the address counts as built-in content.

#include "assets/asset_path.hpp"
#include "assets/builtin_address.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string url(reinterpret_cast<const char*>(data), size);
    const std::string path = shell::asset_path_from_url(url, shell::builtin_origin);
    for (const std::string& key : shell::asset_key_candidates(path)) {
        (void)key;
    }
    (void)shell::is_builtin_address(url);
    (void)shell::may_navigate_top_level("https://example.test/", url, false);
    return 0;
}
