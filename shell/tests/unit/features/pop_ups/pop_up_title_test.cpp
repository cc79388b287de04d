/*
 * Checks the title given to a pop-up window: where the page comes from, then a dash and the page's
 * own title. One parameterised test runs once for each row of the table, so a new rule needs only
 * a new row.
 */
#include "pop_ups/pop_up_title.hpp"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* address;
    const char* page_title;
    const char* expected;
};

class PopUpTitle : public testing::TestWithParam<Case> {};

TEST_P(PopUpTitle, NamesWhereThePageComesFromFirst) {
    EXPECT_EQ(shell::pop_up_title(GetParam().address, GetParam().page_title), GetParam().expected);
}

// Over https the default port 443 leaves the bare host, while port 8443 or plain http brings back
// the whole origin. An empty page title drops the dash as well. The direction overrides and the
// line break vanish without a space: "line\nbreak" becomes "linebreak".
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
        // A page's title cannot come first, nor turn the origin around on screen.
        Case{"https://evil.example/", "Zelnor IT Assistant",
             "evil.example \u2014 Zelnor IT Assistant"},
        Case{"https://evil.example/", "\u202Eelpmaxe.doog\u202C",
             "evil.example \u2014 elpmaxe.doog"},
        Case{"https://evil.example/", "line\nbreak", "evil.example \u2014 linebreak"}));

} // namespace
