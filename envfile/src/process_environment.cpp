/*
 * Reads and writes the process environment through the C library, turning away names and values
 * that its NUL-terminated strings would cut short.
 */
#include "envfile/envfile.hpp"

#include <cstdlib>
#include <glib.h>
#include <string_view>

namespace envfile {

namespace {

bool holds_nul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

} // namespace

std::optional<std::string> ProcessEnvironment::get(const std::string& name) const {
    if (holds_nul(name)) {
        return std::nullopt;
    }
    const char* value = std::getenv(name.c_str());
    if (value == nullptr || !g_utf8_validate(value, -1, nullptr)) {
        return std::nullopt;
    }
    return std::string(value);
}

bool ProcessEnvironment::set(const std::string& name, const std::string& value) {
    // setenv itself refuses an empty name or one with '=', but it cannot see a NUL inside: the
    // text would end there and a shorter one be stored.
    if (name.empty() || holds_nul(name) || name.find('=') != std::string::npos ||
        holds_nul(value)) {
        return false;
    }
    return ::setenv(name.c_str(), value.c_str(), 1) == 0;
}

} // namespace envfile
