/*
 * Answers a request for a built-in asset from the provider's table. The URL becomes a path, the
 * path a list of keys, and the first key that has bytes makes the response; if none has,
 * not_found() does. Both outcomes carry the origin header and the default protections, while the
 * configured headers and the policy go only with a found asset.
 */
#include "serve_builtin_asset.hpp"

#include "asset_path.hpp"
#include "content_type.hpp"
#include "csp_policy.hpp"

#include <glib.h>

namespace shell {

namespace {

bool sets_header(const SecuritySettings& security, std::string_view name) {
    // Header names are case-insensitive, so a configured "x-frame-options" also replaces the
    // default.
    for (const auto& header : security.headers) {
        if (g_ascii_strcasecmp(header.first.c_str(), std::string(name).c_str()) == 0) {
            return true;
        }
    }
    return false;
}

// Built-in pages run with local rights: by default no page may frame them, and nothing they
// serve is read as another type than the one it is sent as. A description that names one
// of these headers itself chose its value.
void add_protection(AssetResponse& response, const SecuritySettings& security) {
    for (const auto& [name, value] :
         {std::pair{"X-Frame-Options", "DENY"}, std::pair{"X-Content-Type-Options", "nosniff"}}) {
        // Looks at the settings, not at the response, so it works before the configured headers
        // are appended.
        if (!sets_header(security, name)) {
            response.headers.emplace_back(name, value);
        }
    }
}

AssetResponse not_found(const std::string& path, const SecuritySettings& security,
                        std::string_view origin) {
    const std::string text = "asset not found: " + path;
    // The body is the message's bytes without a terminating NUL.
    AssetResponse response{500,
                           "text/plain",
                           {{"Access-Control-Allow-Origin", std::string(origin)}},
                           {text.begin(), text.end()}};
    add_protection(response, security);
    return response;
}

} // namespace

AssetResponse serve_builtin_asset(const AssetProvider& assets, const SecuritySettings& security,
                                  std::string_view request_url, std::string_view origin) {
    const auto path = asset_path_from_url(request_url, origin);
    for (const auto& key : asset_key_candidates(path)) {
        auto bytes = assets.get(key);
        if (!bytes) {
            continue;
        }
        // Braced initialisers run left to right, so the type is sniffed before the bytes are moved
        // out. It goes by the requested path, not by the key that matched.
        AssetResponse response{200, builtin_content_type(path, *bytes), {}, std::move(*bytes)};
        response.headers.emplace_back("Access-Control-Allow-Origin", std::string(origin));
        add_protection(response, security);
        response.headers.insert(response.headers.end(), security.headers.begin(),
                                security.headers.end());
        // Goes by the key found, so a path without ".html" that was answered with an HTML file
        // still gets the policy, with the hashes of that very file.
        if (security.csp && key.ends_with(".html")) {
            response.headers.emplace_back("Content-Security-Policy",
                                          add_csp_hashes(*security.csp, assets.csp_hashes(key)));
        }
        return response;
    }
    return not_found(path, security, origin);
}

} // namespace shell
