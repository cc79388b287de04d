#include "pop_ups/pop_up_title.hpp"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* address;
    const char* page_title;
    const char* expected;
    const char* creator = "";
};

class PopUpTitle : public testing::TestWithParam<Case> {};

TEST_P(PopUpTitle, NamesWhereThePageComesFromFirst) {
    EXPECT_EQ(shell::pop_up_title(GetParam().address, GetParam().page_title, GetParam().creator),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Origins, PopUpTitle,
    testing::Values(
        Case{"https://accounts.example/login?x=1#y", "Sign in", "accounts.example \u2014 Sign in"},
        Case{"https://accounts.example:443/", "Sign in", "accounts.example \u2014 Sign in"},
        Case{"https://accounts.example:8443/", "Sign in",
             "https://accounts.example:8443 \u2014 Sign in"},
        Case{"http://127.0.0.1:8080/a", "Sign in", "http://127.0.0.1:8080 \u2014 Sign in"},
        Case{"http://example.test/", "", "http://example.test"},
        Case{"http://[::1]:8080/", "x", "http://[::1]:8080 \u2014 x"},
        Case{"app://localhost/index.html", "Help", "Built-in page \u2014 Help"},
        Case{"app://shell/error?address=x", "Cannot open x", "Built-in page \u2014 Cannot open x"},
        Case{"about:blank", "", "about:blank"}, Case{"", "", "about:blank"},
        Case{"data:text/html,<title>x</title>", "x", "data: \u2014 x"},
        // What has no origin of its own is named by who made it; a blob names its own.
        Case{"about:blank", "Sign in", "http://127.0.0.1:8080 \u2014 Sign in",
             "http://127.0.0.1:8080/start"},
        Case{"", "", "evil.example", "https://evil.example/a"},
        Case{"data:text/html,x", "x", "evil.example \u2014 x", "https://evil.example/"},
        Case{"blob:https://evil.example/2c0b-41", "x", "evil.example \u2014 x",
             "http://127.0.0.1:8080/"},
        Case{"blob:http://127.0.0.1:9/2c0b-41", "", "http://127.0.0.1:9"},
        Case{"blob:null/2c0b-41", "x", "http://127.0.0.1:8080 \u2014 x", "http://127.0.0.1:8080/"},
        Case{"about:blank", "x", "about:blank \u2014 x", "about:blank"},
        // Of a long host the end stays, whole labels dropped from its start.
        Case{"https://zelnor-it-assistant.accounts.aaaaaaaaaaaa.evil.example/", "Sign in",
             "\u2026aaaaaaaaaaaa.evil.example \u2014 Sign in"},
        Case{"http://zelnor-it-assistant.accounts.login.evil.co.uk:8080/", "",
             "http://\u2026accounts.login.evil.co.uk:8080"},
        Case{"https://a-registrable-part-longer-than-the-room.example/", "",
             "a-registrable-part-longer-than-the-room.example"},
        Case{"https://x.a-registrable-part-longer-than-the-room.example/", "",
             "\u2026a-registrable-part-longer-than-the-room.example"},
        Case{"https://zelnor-it-assistant.accounts.aaaaaaaaaaa.internal/", "",
             "\u2026accounts.aaaaaaaaaaa.internal"},
        Case{"https://just-thirty-two-characters.example/", "",
             "just-thirty-two-characters.example"},
        // A page's title cannot come first, nor turn the origin around on screen.
        Case{"https://evil.example/", "Zelnor IT Assistant",
             "evil.example \u2014 Zelnor IT Assistant"},
        Case{"https://evil.example/", "\u202Eelpmaxe.doog\u202C",
             "evil.example \u2014 elpmaxe.doog"},
        Case{"https://evil.example/", "line\nbreak", "evil.example \u2014 line break"},
        // Nothing that draws nothing: format characters, separators, blank letters.
        Case{"https://evil.example/",
             "\u2028\u2029\u200B\uFEFF\u3164\u115F\u00AD\u2060\u180E\U000E0041\uFE0F",
             "evil.example"},
        Case{"https://evil.example/", "Zel\u200Bnor\u3164IT\u2028Assistant",
             "evil.example \u2014 ZelnorITAssistant"},
        Case{"https://evil.example/", "\u3000 Sign\u00A0\u2003 in \t",
             "evil.example \u2014 Sign in"},
        Case{"https://evil.example/", "caf\u0065\u0301 \u0928\u092E\u0938\u094D\u0924\u0947",
             "evil.example \u2014 caf\u0065\u0301 \u0928\u092E\u0938\u094D\u0924\u0947"}));

TEST(HasOwnOrigin, OnlyPagesThatCanBeNamedMakeOthers) {
    for (const char* address :
         {"https://a.example/x", "http://127.0.0.1:8080/", "app://localhost/"}) {
        EXPECT_TRUE(shell::has_own_origin(address)) << address;
    }
    for (const char* address : {"", "about:blank", "data:text/html,x", "blob:https://a.example/1",
                                "app://shell/error", "file:///etc/passwd", "javascript:1"}) {
        EXPECT_FALSE(shell::has_own_origin(address)) << address;
    }
}

} // namespace
