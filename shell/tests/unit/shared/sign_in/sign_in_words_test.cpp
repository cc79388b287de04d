// What the sign-in prompt says for each kind of asker.

#include "sign_in/sign_in_words.hpp"

#include <gtest/gtest.h>

namespace {

using shell::SignInAsker;

TEST(SignInWords, SaysWhoAsksAndWhetherTheLastTryWasRefused) {
    struct Case {
        SignInAsker asker;
        const char* title;
        const char* heading;
        const char* detail;
    };
    for (const Case& c : {
             Case{{"intranet.example", "", false, false, "Intranet"},
                  "Sign in",
                  "intranet.example asks you to sign in",
                  "intranet.example says: “Intranet”"},
             Case{{"127.0.0.1:45569", "localhost:3000", false, false, "Your session expired"},
                  "Sign in to a frame",
                  "127.0.0.1:45569, inside the page of localhost:3000, asks you to sign in",
                  "127.0.0.1:45569 says: “Your session expired”"},
             Case{{"proxy.example:3128", "", true, false, "Company proxy"},
                  "Sign in to the proxy",
                  "The proxy proxy.example:3128 asks you to sign in",
                  "The proxy says: “Company proxy”"},
             Case{{"proxy.example:3128", "", true, true, ""},
                  "Sign in to the proxy",
                  "The proxy proxy.example:3128 asks you to sign in",
                  "The proxy refused the last try: check the user name and password."},
             Case{{"intranet.example", "", false, true, "Intranet"},
                  "Sign in",
                  "intranet.example asks you to sign in",
                  "intranet.example says: “Intranet”\nThe last try was refused: check the user "
                  "name and password."},
         }) {
        const auto words = shell::sign_in_words(c.asker);
        EXPECT_EQ(words.title, c.title) << c.heading;
        EXPECT_EQ(words.heading, c.heading);
        EXPECT_EQ(words.detail, c.detail) << c.heading;
    }
}

TEST(SignInWords, TheServersWordsBecomeOneShortVisibleLine) {
    struct Case {
        std::string realm;
        std::string line;
    };
    for (const Case& c : {
             Case{"  Intranet \n\n  Portal\t", "Intranet Portal"},
             Case{"Zel\u200Bnor\u2028IT\u202EAssistant\uFEFF", "ZelnorITAssistant"},
             Case{"\u3164\u3164Company\u00A0password", "Company password"},
             Case{"bad \xff bytes", "bad \uFFFD bytes"},
             Case{std::string(200, 'x'), std::string(120, 'x') + "…"},
             Case{std::string(119, 'x') + " yy", std::string(119, 'x') + "…"},
         }) {
        EXPECT_EQ(shell::realm_line(c.realm), c.line) << c.realm;
    }
}

} // namespace
