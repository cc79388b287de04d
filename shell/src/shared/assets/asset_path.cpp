#include "asset_path.hpp"

#include "shell/gobject.hpp"

#include <glib.h>

namespace shell {

namespace {

std::string_view path_after_origin(std::string_view url, std::string_view origin) {
    url = url.substr(0, url.find_first_of("?#"));
    if (!url.starts_with(origin)) {
        return {};
    }
    const auto rest = url.substr(origin.size());
    // "app://localhostile/x" is another host, not a path under the origin.
    if (!rest.empty() && rest.front() != '/') {
        return {};
    }
    return rest;
}

// Unlike g_uri_unescape_bytes, a "%" without two hex digits is kept as it is rather than
// failing the whole path, as browsers do.
std::string percent_decode(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = g_ascii_xdigit_value(text[i + 1]);
            const int low = g_ascii_xdigit_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                bytes.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        bytes.push_back(text[i]);
    }
    return bytes;
}

// NUL bytes count as invalid here too, so the result holds no NUL that would cut it short.
std::string make_valid_utf8(const std::string& bytes) {
    GString_ptr valid(g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size())));
    return valid.get();
}

} // namespace

std::string asset_path_from_url(std::string_view request_url, std::string_view origin) {
    auto path = path_after_origin(request_url, origin);
    if (path.ends_with('/')) {
        path.remove_suffix(1);
    }
    auto decoded = make_valid_utf8(percent_decode(path));
    if (decoded.empty()) {
        return "index.html";
    }
    if (decoded.front() == '/') {
        decoded.erase(0, 1);
    }
    return decoded;
}

std::vector<std::string> asset_key_candidates(std::string_view path) {
    std::string key(1, '/');
    key += path;
    return {key, key + ".html", key + "/index.html", "/index.html"};
}

} // namespace shell
