#pragma once
// The answer to one request on the private scheme, decided without touching the engine.

#include "shell/assets.hpp"
#include "shell/description.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shell {

struct AssetResponse {
    int status = 0;
    std::string content_type;
    // Every header to send besides Content-Type, in order.
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::uint8_t> body;
};

// `origin` is the application's own origin on the scheme, e.g. "app://localhost". Paths that
// name no file get the loading page; only a table without "/index.html" answers 500.
AssetResponse serve_builtin_asset(const AssetProvider& assets, const SecuritySettings& security,
                                  std::string_view request_url, std::string_view origin);

} // namespace shell
