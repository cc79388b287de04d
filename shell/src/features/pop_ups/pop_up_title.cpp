#include "pop_ups/pop_up_title.hpp"

#include "assets/builtin_address.hpp"
#include "shell/gobject.hpp"
#include "text/visible_text.hpp"

#include <glib.h>
#include <libsoup/soup.h>
#include <memory>

namespace shell {

namespace {

// A title bar shows about this much of a small window's title: a host longer than this
// loses its start, so that what the window manager cuts from the end is the page's part.
constexpr glong longest_host_shown = 32;
constexpr std::string_view elision = "\u2026";

using Uri = std::unique_ptr<GUri, decltype(&g_uri_unref)>;

Uri parse(const std::string& address) {
    GError_ptr error;
    return Uri(g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, out(error)), g_uri_unref);
}

bool is_builtin(const std::string& address) {
    return is_builtin_address(address) ||
           g_str_has_prefix(address.c_str(), (std::string(builtin_scheme) + ":").c_str());
}

// The host with whole labels dropped from its start until it fits, its registrable part
// ("example.co.uk") always whole: that is what says whose it is.
std::string host_shown(const std::string& host) {
    if (host.find(':') != std::string::npos) {
        return "[" + host + "]";
    }
    if (g_utf8_strlen(host.c_str(), -1) <= longest_host_shown) {
        return host;
    }
    GError_ptr error;
    const char* base = soup_tld_get_base_domain(host.c_str(), out(error));
    // No registrable part (an address, a name under no public suffix): the last two labels.
    std::size_t keep_from = base ? host.size() - std::string_view(base).size() : host.size();
    if (!base) {
        const std::size_t last = host.rfind('.');
        keep_from = last == std::string::npos || last == 0 ? 0 : host.rfind('.', last - 1) + 1;
    }
    while (keep_from >= 2) {
        const std::size_t label = host.rfind('.', keep_from - 2);
        const std::size_t start = label == std::string::npos ? 0 : label + 1;
        if (g_utf8_strlen(host.c_str() + start, -1) + 1 > longest_host_shown) {
            break;
        }
        keep_from = start;
    }
    return keep_from == 0 ? host : std::string(elision) + host.substr(keep_from);
}

std::string origin_shown(const std::string& address, const std::string& creator) {
    // Only the shell serves its scheme: built-in pages and its own, such as the error page.
    if (is_builtin(address)) {
        return "Built-in page";
    }
    Uri uri = parse(address);
    if (!uri) {
        if (!creator.empty() && has_own_origin(creator)) {
            return origin_shown(creator, {});
        }
        return address.empty() ? "about:blank" : address;
    }
    const std::string scheme = g_uri_get_scheme(uri.get());
    const char* host = g_uri_get_host(uri.get());
    if (!host || !*host) {
        // A blob: address carries the origin that made it; about:blank and data: have none.
        if (scheme == "blob") {
            if (const std::string inner = g_uri_get_path(uri.get()); has_own_origin(inner)) {
                return origin_shown(inner, {});
            }
        }
        if (!creator.empty() && has_own_origin(creator)) {
            return origin_shown(creator, {});
        }
        return scheme == "about" ? address : scheme + ":";
    }
    const int port = g_uri_get_port(uri.get());
    const std::string shown_host = host_shown(host);
    if (scheme == "https" && (port == -1 || port == 443)) {
        return shown_host;
    }
    return scheme + "://" + shown_host + (port == -1 ? "" : ":" + std::to_string(port));
}

} // namespace

bool has_own_origin(const std::string& address) {
    // The shell's error page names no one: what a page writes after it is not the shell's.
    if (is_builtin_address(address)) {
        return true;
    }
    Uri uri = parse(address);
    if (!uri || !g_uri_get_host(uri.get()) || !*g_uri_get_host(uri.get())) {
        return false;
    }
    const std::string scheme = g_uri_get_scheme(uri.get());
    return scheme == "http" || scheme == "https";
}

std::string pop_up_title(const std::string& address, const std::string& page_title,
                         const std::string& creator) {
    const std::string origin = origin_shown(address, creator);
    const std::string title = visible_text(page_title);
    return title.empty() ? origin : origin + " \u2014 " + title;
}

} // namespace shell
