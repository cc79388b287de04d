/*
 * Decides which addresses are built-in content and who may open them. is_builtin_address() parses
 * only what passes a cheap scheme test. address_a_page_may_open() first completes the page name
 * with window_address(), then applies the navigation rule to a built-in result and demands a web
 * address of any other.
 */
#include "builtin_address.hpp"

#include <glib.h>
#include <string>

namespace shell {

namespace {

// Not g_uri_peek_scheme: it interns every scheme it sees for good, and pages choose these.
bool has_builtin_scheme(std::string_view uri) {
    const auto colon = uri.find(':');
    // Without a colon, npos never equals the scheme's length; "apple:x" fails too, 5 against 3.
    return colon == builtin_scheme.size() &&
           g_ascii_strncasecmp(uri.data(), builtin_scheme.data(), colon) == 0;
}

} // namespace

bool is_builtin_address(std::string_view uri) {
    if (!has_builtin_scheme(uri)) {
        return false; // the cheap answer for most addresses
    }
    GUri* parsed = g_uri_parse(std::string(uri).c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!parsed) {
        return false;
    }
    // The host string belongs to `parsed`, so the verdict is reached before the unref. A port of
    // -1 means none was given.
    const char* host = g_uri_get_host(parsed);
    const bool builtin = g_uri_get_scheme(parsed) == builtin_scheme && host &&
                         std::string_view(host) == "localhost" && g_uri_get_port(parsed) == -1 &&
                         g_uri_get_userinfo(parsed) == nullptr;
    g_uri_unref(parsed);
    return builtin;
}

bool may_navigate_top_level(std::string_view committed_uri, std::string_view target_uri,
                            bool is_redirect) {
    if (!has_builtin_scheme(target_uri)) {
        return true;
    }
    return !is_redirect && is_builtin_address(committed_uri);
}

std::string window_address(std::string_view page) {
    GUri* parsed = g_uri_parse(std::string(page).c_str(), G_URI_FLAGS_NONE, nullptr);
    if (parsed) {
        g_uri_unref(parsed);
        return std::string(page);
    }
    std::string path(page);
    if (path.empty() || path.front() != '/') {
        path.insert(path.begin(), '/');
    }
    return std::string(builtin_origin) + path;
}

Result<std::string> address_a_page_may_open(std::string_view caller_uri, std::string_view page) {
    std::string address = window_address(page);
    if (is_builtin_address(address)) {
        if (!may_navigate_top_level(caller_uri, address, false)) {
            return Error{"only the program's own pages may open its built-in pages"};
        }
        return address;
    }
    bool web = false;
    if (GUri* parsed = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr)) {
        const std::string_view scheme = g_uri_get_scheme(parsed); // always lower case
        const char* host = g_uri_get_host(parsed);
        web = (scheme == "http" || scheme == "https") && host && *host;
        g_uri_unref(parsed);
    }
    if (!web) {
        return Error{"a window shows web pages (http, https) and the program's own pages, not \"" +
                     address + "\""};
    }
    return address;
}

} // namespace shell
