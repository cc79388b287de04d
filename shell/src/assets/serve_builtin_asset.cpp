/*
 * Answers a request for built-in content from the program's assets. The address becomes a path,
 * the path a list of candidate keys, and the first key the provider has decides the response; when
 * none is there, a plain-text error goes back.
 */
#include "serve_builtin_asset.hpp"

#include "asset_path.hpp"
#include "content_type.hpp"
#include "csp_policy.hpp"

namespace shell {

namespace {

AssetResponse not_found(const std::string& path, std::string_view origin) {
    const std::string text = "asset not found: " + path;
    return {500,
            "text/plain",
            {{"Access-Control-Allow-Origin", std::string(origin)}},
            {text.begin(), text.end()}};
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
        // Braced initialisers run in order, so the content type is read from the bytes before they
        // are moved into the response.
        AssetResponse response{200, builtin_content_type(path, *bytes), {}, std::move(*bytes)};
        response.headers.emplace_back("Access-Control-Allow-Origin", std::string(origin));
        response.headers.insert(response.headers.end(), security.headers.begin(),
                                security.headers.end());
        // The key that was found counts here, not the requested path: the hashes belong to that
        // document, and other kinds of asset get no policy.
        if (security.csp && key.ends_with(".html")) {
            response.headers.emplace_back("Content-Security-Policy",
                                          add_csp_hashes(*security.csp, assets.csp_hashes(key)));
        }
        return response;
    }
    return not_found(path, origin);
}

} // namespace shell
