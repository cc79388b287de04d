#include "pop_ups/pop_up_title.hpp"

#include "assets/builtin_address.hpp"
#include "shell/gobject.hpp"

#include <glib.h>
#include <memory>

namespace shell {

namespace {

std::string origin_shown(const std::string& address) {
    // Only the shell serves its scheme: built-in pages and its own, such as the error page.
    if (is_builtin_address(address) ||
        g_str_has_prefix(address.c_str(), (std::string(builtin_scheme) + ":").c_str())) {
        return "Built-in page";
    }
    GError_ptr error;
    GUri* parsed = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, out(error));
    if (!parsed) {
        return address.empty() ? "about:blank" : address;
    }
    std::unique_ptr<GUri, decltype(&g_uri_unref)> uri(parsed, g_uri_unref);
    const std::string scheme = g_uri_get_scheme(parsed);
    const char* host = g_uri_get_host(parsed);
    if (!host || !*host) {
        // about:blank, data:, blob: have no host of their own to name.
        return scheme == "about" ? address : scheme + ":";
    }
    const int port = g_uri_get_port(parsed);
    const std::string name = host;
    const std::string shown_host = name.find(':') != std::string::npos ? "[" + name + "]" : name;
    if (scheme == "https" && (port == -1 || port == 443)) {
        return shown_host;
    }
    return scheme + "://" + shown_host + (port == -1 ? "" : ":" + std::to_string(port));
}

// Direction marks and controls in a page's title could turn the origin around on screen.
std::string without_direction_controls(const std::string& title) {
    if (!g_utf8_validate(title.c_str(), static_cast<gssize>(title.size()), nullptr)) {
        return {};
    }
    std::string kept;
    for (const char* at = title.c_str(); *at; at = g_utf8_next_char(at)) {
        const gunichar c = g_utf8_get_char(at);
        const bool direction = c == 0x200E || c == 0x200F || c == 0x061C ||
                               (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
        if (!direction && !g_unichar_iscntrl(c)) {
            kept.append(at, static_cast<const char*>(g_utf8_next_char(at)));
        }
    }
    return kept;
}

} // namespace

std::string pop_up_title(const std::string& address, const std::string& page_title) {
    const std::string origin = origin_shown(address);
    const std::string title = without_direction_controls(page_title);
    return title.empty() ? origin : origin + " \u2014 " + title;
}

} // namespace shell
