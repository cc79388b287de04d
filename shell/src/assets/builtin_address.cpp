/*
 * Tells the shell's own content from everything else and decides whether a top-level document may
 * move to it. Both functions compare the scheme first, so only addresses that carry the private
 * one pay for a copy and a full parse.
 */
#include "builtin_address.hpp"

#include <glib.h>
#include <string>

namespace shell {

namespace {

// Not g_uri_peek_scheme: it interns every scheme it sees for good, and pages choose these.
bool has_builtin_scheme(std::string_view uri) {
    const auto colon = uri.find(':');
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

} // namespace shell
