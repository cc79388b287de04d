#include "downloads/download_names.hpp"

#include "shell/gobject.hpp"

#include <glib.h>

namespace shell {

namespace {

constexpr std::size_t longest_name = 255; // bytes, as most file systems allow
constexpr std::string_view fallback_name = "download";
constexpr std::string_view partial_suffix = ".part";

bool unwanted(gunichar c) {
    // Controls, and the marks that reorder text so "evil\u202Etxt.exe" reads as harmless.
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x200e || c == 0x200f ||
           (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

// The other characters that draw nothing, and the line and paragraph separators, which the
// engine leaves in a name while it turns format characters into '_': all stand out as '_'.
bool shown_as_underscore(gunichar c) {
    const GUnicodeType type = g_unichar_type(c);
    return type == G_UNICODE_FORMAT || type == G_UNICODE_LINE_SEPARATOR ||
           type == G_UNICODE_PARAGRAPH_SEPARATOR;
}

bool trimmed(gunichar c) {
    return c == '.' || g_unichar_isspace(c);
}

// Where the extension starts; a compound ".tar.*" counts as one.
std::size_t extension_start(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) {
        return name.size();
    }
    const std::size_t before = name.rfind('.', dot - 1);
    if (before != std::string::npos && before > 0 &&
        name.compare(before, dot - before, ".tar") == 0) {
        return before;
    }
    return dot;
}

// Cuts a UTF-8 text to at most `bytes` bytes without splitting a character.
std::string cut(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes) {
        return text;
    }
    const char* end = g_utf8_find_prev_char(text.c_str(), text.c_str() + bytes + 1);
    return text.substr(0, end ? static_cast<std::size_t>(end - text.c_str()) : 0);
}

} // namespace

std::string safe_file_name(std::string_view suggested) {
    const GString_ptr valid(
        g_utf8_make_valid(suggested.data(), static_cast<gssize>(suggested.size())));
    std::string text(valid.get());
    if (const std::size_t slash = text.find_last_of("/\\"); slash != std::string::npos) {
        text.erase(0, slash + 1);
    }
    std::u32string kept;
    for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
        if (const gunichar c = g_utf8_get_char(p); !unwanted(c)) {
            kept.push_back(shown_as_underscore(c) ? U'_' : c);
        }
    }
    while (!kept.empty() && trimmed(kept.front())) {
        kept.erase(kept.begin());
    }
    while (!kept.empty() && trimmed(kept.back())) {
        kept.pop_back();
    }
    std::string name;
    for (gunichar c : kept) {
        char bytes[6];
        name.append(bytes, static_cast<std::size_t>(g_unichar_to_utf8(c, bytes)));
    }
    if (name.empty()) {
        return std::string(fallback_name);
    }
    // Room for a number and the partial suffix, the extension kept whole when it is short.
    const std::size_t room = longest_name - partial_suffix.size() - 16;
    if (name.size() > room) {
        const std::size_t at = extension_start(name);
        const std::string extension = name.size() - at <= 32 ? name.substr(at) : "";
        name = cut(name.substr(0, at), room - extension.size()) + extension;
    }
    return name;
}

std::string numbered_name(const std::string& name, unsigned n) {
    if (n == 0) {
        return name;
    }
    const std::size_t at = extension_start(name);
    return name.substr(0, at) + " (" + std::to_string(n) + ")" + name.substr(at);
}

std::string partial_name(const std::string& name) {
    return name + std::string(partial_suffix);
}

} // namespace shell
