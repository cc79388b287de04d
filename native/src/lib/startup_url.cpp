#include "startup_url.hpp"

#include <cstdlib>
#include <glib.h>

namespace assistant {

namespace {

// The scheme the engine will see: address parsers drop leading and trailing controls and
// blanks, and tabs and line breaks anywhere, before they read a scheme.
std::string scheme_as_parsed(std::string_view url) {
    std::string cleaned;
    for (char c : url) {
        if (c != '\t' && c != '\n' && c != '\r') {
            cleaned += c;
        }
    }
    const auto is_edge = [](unsigned char c) { return c <= 0x20; };
    std::size_t start = 0;
    while (start < cleaned.size() && is_edge(cleaned[start])) {
        ++start;
    }
    // Interned and lower-cased by GLib.
    const char* scheme = g_uri_peek_scheme(cleaned.c_str() + start);
    return scheme ? scheme : "";
}

} // namespace

std::string resolve_startup_url() {
    const char* value = std::getenv("STARTUP_URL");
    if (value == nullptr || !g_utf8_validate(value, -1, nullptr)) {
        return std::string(default_startup_url);
    }
    return value;
}

std::optional<std::string> startup_url_refusal(std::string_view url) {
    const std::string scheme = scheme_as_parsed(url);
    if (scheme.empty() || scheme == "http" || scheme == "https" || scheme == "file") {
        return std::nullopt;
    }
    return "scheme \"" + scheme + "\" is not http, https or file";
}

} // namespace assistant
