#include "sign_in/negotiate_trust.hpp"

#include "compositing/own_variables.hpp"
#include "shell/gobject.hpp"
#include "shell/negotiate_trust.hpp"

#include <algorithm>
#include <glib.h>
#include <memory>

namespace shell {

namespace {

struct GUriUnref {
    void operator()(GUri* uri) const { g_uri_unref(uri); }
};

// RFC 6761 keeps ".invalid" from ever naming a host.
// A name or an address (IPv6 ones unbracketed by GLib); GLib lets blanks and escapes through.
bool plain_host(std::string_view host) {
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return g_ascii_isalnum(c) || c == '.' || c == '-' || c == '_' || c == ':';
    });
}

constexpr const char* no_origin = "https://no-origin.invalid";

} // namespace

std::optional<std::string> negotiate_origin(std::string_view address) {
    std::unique_ptr<GUri, GUriUnref> uri(
        g_uri_parse(std::string(address).c_str(), G_URI_FLAGS_NONE, nullptr));
    if (!uri || g_uri_get_host(uri.get()) == nullptr || !plain_host(g_uri_get_host(uri.get()))) {
        return std::nullopt;
    }
    const std::string scheme = g_uri_get_scheme(uri.get()); // lower-cased by GLib
    if (scheme != "http" && scheme != "https") {
        return std::nullopt;
    }
    int port = g_uri_get_port(uri.get());
    if (port == -1) {
        port = scheme == "https" ? 443 : 80;
    }
    GString_ptr host(g_ascii_strdown(g_uri_get_host(uri.get()), -1));
    GString_ptr origin(g_uri_join(G_URI_FLAGS_NONE, scheme.c_str(), nullptr, host.get(), port, "",
                                  nullptr, nullptr));
    return std::string(origin.get());
}

std::string trusted_uris_value(const std::vector<std::string>& origins) {
    std::string value;
    for (const std::string& origin : origins) {
        value += (value.empty() ? "" : ",") + origin;
    }
    return value.empty() ? no_origin : value;
}

void trust_for_negotiate(const std::vector<std::string>& origins) {
    set_own_variable("SOUP_GSSAPI_TRUSTED_URIS", trusted_uris_value(origins));
}

} // namespace shell
