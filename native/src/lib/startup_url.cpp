#include "startup_url.hpp"

#include <algorithm>
#include <cstdlib>
#include <glib.h>
#include <iterator>
#include <string>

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

// The ports that web pages may not reach, as browsers list them (ports of other protocols):
// the engine drops a navigation to one without a word, which would leave the loading ring up
// for good.
constexpr int refused_ports[] = {
    1,    7,    9,    11,   13,   15,   17,   19,   20,   21,   22,   23,   25,   37,
    42,   43,   53,   69,   77,   79,   87,   95,   101,  102,  103,  104,  109,  110,
    111,  113,  115,  117,  119,  123,  135,  137,  139,  143,  161,  179,  389,  427,
    465,  512,  513,  514,  515,  526,  530,  531,  532,  540,  548,  554,  556,  563,
    587,  601,  636,  989,  990,  993,  995,  1719, 1720, 1723, 2049, 3659, 4045, 4190,
    5060, 5061, 6000, 6566, 6665, 6666, 6667, 6668, 6669, 6679, 6697, 10080};

int port_as_parsed(std::string_view url) {
    GUri* parsed = g_uri_parse(std::string(url).c_str(), G_URI_FLAGS_NONE, nullptr);
    if (parsed == nullptr) {
        return -1;
    }
    const int port = g_uri_get_port(parsed);
    g_uri_unref(parsed);
    return port;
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
    if (scheme == "http" || scheme == "https") {
        const int port = port_as_parsed(url);
        if (std::find(std::begin(refused_ports), std::end(refused_ports), port) !=
            std::end(refused_ports)) {
            return "port " + std::to_string(port) +
                   " is one that web pages may not use (it belongs to another protocol)";
        }
        return std::nullopt;
    }
    if (scheme.empty() || scheme == "file") {
        return std::nullopt;
    }
    return "scheme \"" + scheme + "\" is not http, https or file";
}

} // namespace assistant
