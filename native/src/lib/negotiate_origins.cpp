#include "negotiate_origins.hpp"

#include <glib.h>
#include <shell/negotiate_trust.hpp>
#include <utility>

namespace assistant {

namespace {

std::vector<std::string> entries_of(std::string_view setting) {
    std::vector<std::string> entries;
    std::string entry;
    for (char c : setting) {
        if (c == ',' || g_ascii_isspace(c)) {
            if (!entry.empty()) {
                entries.push_back(std::exchange(entry, {}));
            }
        } else {
            entry += c;
        }
    }
    if (!entry.empty()) {
        entries.push_back(entry);
    }
    return entries;
}

} // namespace

NegotiateOrigins negotiate_origins(std::string_view startup_url,
                                   std::optional<std::string_view> setting) {
    const std::vector<std::string> named =
        setting ? entries_of(*setting) : std::vector<std::string>{};
    if (named.size() == 1 && g_ascii_strcasecmp(named.front().c_str(), "none") == 0) {
        return {};
    }
    NegotiateOrigins origins;
    if (shell::negotiate_origin(startup_url)) {
        origins.addresses.emplace_back(startup_url);
    }
    for (const std::string& entry : named) {
        (shell::negotiate_origin(entry) ? origins.addresses : origins.refused).push_back(entry);
    }
    return origins;
}

} // namespace assistant
