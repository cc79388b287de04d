#include "sign_in/sign_in_words.hpp"

#include "shell/gobject.hpp"
#include "text/visible_text.hpp"

#include <glib.h>

namespace shell {

namespace {

constexpr std::size_t longest_realm = 120; // characters; a realm names a service, not a story

} // namespace

std::string realm_line(std::string_view realm) {
    return visible_text(realm, longest_realm);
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
