#include "sign_in/sign_in_words.hpp"

#include "shell/gobject.hpp"

#include <glib.h>

namespace shell {

namespace {

constexpr long longest_realm = 120; // characters; a realm names a service, not a story

bool shown(gunichar c) {
    switch (g_unichar_type(c)) {
    case G_UNICODE_CONTROL:
    case G_UNICODE_FORMAT:
    case G_UNICODE_UNASSIGNED:
    case G_UNICODE_PRIVATE_USE:
    case G_UNICODE_SURROGATE:
    case G_UNICODE_LINE_SEPARATOR:
    case G_UNICODE_PARAGRAPH_SEPARATOR:
        return false;
    default:
        // Fillers that draw nothing although they are letters by their type.
        return c != 0x115F && c != 0x1160 && c != 0x3164 && c != 0xFFA0;
    }
}

} // namespace

std::string realm_line(std::string_view realm) {
    GString_ptr valid(g_utf8_make_valid(realm.data(), static_cast<gssize>(realm.size())));
    std::string line;
    long count = 0;
    bool blank = false;
    for (const char* p = valid.get(); *p != '\0'; p = g_utf8_next_char(p)) {
        const gunichar c = g_utf8_get_char(p);
        if (g_unichar_isspace(c) || g_unichar_type(c) == G_UNICODE_SPACE_SEPARATOR) {
            blank = !line.empty();
            continue;
        }
        if (!shown(c)) {
            continue;
        }
        if (count + (blank ? 2 : 1) > longest_realm) {
            return line + "…";
        }
        if (blank) {
            line += ' ';
            ++count;
            blank = false;
        }
        line.append(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
        ++count;
    }
    return line;
}

SignInWords sign_in_words(const SignInAsker& asker) {
    SignInWords words;
    if (asker.proxy) {
        words.title = "Sign in to the proxy";
        words.heading = "The proxy " + asker.asking + " asks you to sign in";
    } else if (!asker.page.empty()) {
        words.title = "Sign in to a frame";
        words.heading =
            asker.asking + ", inside the page of " + asker.page + ", asks you to sign in";
    } else {
        words.title = "Sign in";
        words.heading = asker.asking + " asks you to sign in";
    }
    if (const std::string realm = realm_line(asker.realm); !realm.empty()) {
        words.detail = (asker.proxy ? "The proxy" : asker.asking) + " says: “" + realm + "”";
    }
    if (asker.retry) {
        words.detail += std::string(words.detail.empty() ? "" : "\n") +
                        (asker.proxy ? "The proxy refused the last try: check the user name "
                                       "and password."
                                     : "The last try was refused: check the user name and "
                                       "password.");
    }
    return words;
}

} // namespace shell
