#include "text/visible_text.hpp"

#include "shell/gobject.hpp"

namespace shell {

bool draws_nothing(gunichar c) {
    switch (g_unichar_type(c)) {
    case G_UNICODE_CONTROL:
    case G_UNICODE_FORMAT:
    case G_UNICODE_UNASSIGNED:
    case G_UNICODE_PRIVATE_USE:
    case G_UNICODE_SURROGATE:
    case G_UNICODE_LINE_SEPARATOR:
    case G_UNICODE_PARAGRAPH_SEPARATOR:
        return true;
    default:
        // Fillers and selectors that draw nothing although their type says letter or mark.
        return c == 0x034F || c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5 ||
               (c >= 0x180B && c <= 0x180D) || c == 0x2800 || c == 0x3164 || c == 0xFFA0 ||
               (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
    }
}

std::string visible_text(std::string_view text, std::size_t longest) {
    const GString_ptr valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
    std::string kept;
    std::size_t count = 0;
    bool blank = false;
    for (const char* at = valid.get(); *at != '\0'; at = g_utf8_next_char(at)) {
        const gunichar c = g_utf8_get_char(at);
        // Tabs and line breaks part words as spaces do; the Unicode line and paragraph
        // separators, which no keyboard types, draw nothing.
        if ((c < 0x80 && g_ascii_isspace(static_cast<char>(c))) ||
            g_unichar_type(c) == G_UNICODE_SPACE_SEPARATOR) {
            blank = !kept.empty();
            continue;
        }
        if (draws_nothing(c)) {
            continue;
        }
        if (longest != std::string::npos && count + (blank ? 2 : 1) > longest) {
            return kept + "…";
        }
        if (blank) {
            kept += ' ';
            ++count;
            blank = false;
        }
        kept.append(at, static_cast<std::size_t>(g_utf8_next_char(at) - at));
        ++count;
    }
    return kept;
}

} // namespace shell
