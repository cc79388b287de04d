// What counts as built-in content, and who may send a window's document there.

#include "assets/builtin_address.hpp"

#include <gtest/gtest.h>

namespace {

TEST(BuiltinAddress, OnlyThePrivateSchemeOnItsOneHost) {
    // Path, query and fragment are free, and the path may be missing altogether.
    for (const char* uri :
         {"app://localhost", "app://localhost/", "app://localhost/a/b.html?x#y"}) {
        EXPECT_TRUE(shell::is_builtin_address(uri)) << uri;
    }
    for (const char* uri : {"app://user@localhost/", "app://:x@localhost/", "app://localhost:1/",
                            "app://localhostile/", "app://other/", "http://localhost/",
                            "app:localhost", "", "not a uri"}) {
        EXPECT_FALSE(shell::is_builtin_address(uri)) << uri;
    }
}

// An address in the private scheme may be reached only from built-in content and not through a
// redirect. Targets in other schemes are left alone here, so even a file address passes this
// check.
TEST(BuiltinAddress, OnlyBuiltinContentMovesATopLevelDocumentToThePrivateScheme) {
    struct Case {
        const char* from;
        const char* to;
        bool redirect;
        bool allowed;
    };
    // The scheme is matched without regard to case, so "APP:" and "App:" are caught, and matched
    // whole, so "apps:" and "ap:" are not. A source with a user name, or an empty one, does not
    // count as built-in and is refused.
    for (const Case& c : {
             Case{"app://localhost/index.html", "https://example.test/", false, true},
             Case{"https://example.test/", "https://other.test/", false, true},
             Case{"https://example.test/", "file:///tmp/x.html", false, true},
             Case{"app://localhost/index.html", "app://localhost/about.html?q", false, true},
             Case{"https://example.test/", "app://localhost/index.html?q", false, false},
             Case{"https://example.test/", "APP://localhost/", false, false},
             Case{"https://example.test/", "app://other/", false, false},
             Case{"https://example.test/", "App:index.html", false, false},
             Case{"https://example.test/", "apps://example.test/", false, true},
             Case{"https://example.test/", "ap://localhost/", false, true},
             Case{"app://user@localhost/", "app://localhost/", false, false},
             Case{"", "app://localhost/", false, false},
             // A server answering the loading page's navigation with a redirect home.
             Case{"app://localhost/index.html", "app://localhost/?from=server", true, false},
         }) {
        EXPECT_EQ(shell::may_navigate_top_level(c.from, c.to, c.redirect), c.allowed)
            << c.from << " -> " << c.to;
    }
}

// A built-in caller may open its own pages and web pages, a web caller only web pages. Schemes
// such as file, javascript, data and about are refused even to a built-in caller, as is a web
// address without a host.
TEST(BuiltinAddress, ANewWindowShowsWebPagesOrBuiltinContentForBuiltinPagesOnly) {
    struct Case {
        const char* caller;
        const char* page;
        const char* opened; // null: refused
    };
    for (const Case& c : {
             Case{"app://localhost/index.html", "other.html?x", "app://localhost/other.html?x"},
             Case{"app://localhost/index.html", "/a/b.html", "app://localhost/a/b.html"},
             Case{"app://localhost/index.html", "https://example.test/", "https://example.test/"},
             Case{"https://example.test/", "HTTP://example.test/x", "HTTP://example.test/x"},
             Case{"https://example.test/", "index.html", nullptr},
             Case{"https://example.test/", "APP://localhost/", nullptr},
             Case{"app://localhost/index.html", "app://other/", nullptr},
             Case{"app://localhost/index.html", "file:///etc/passwd", nullptr},
             Case{"app://localhost/index.html", "javascript:alert(1)", nullptr},
             Case{"app://localhost/index.html", "data:text/html,<p>x", nullptr},
             Case{"app://localhost/index.html", "http:///no-host", nullptr},
             Case{"app://localhost/index.html", "about:blank", nullptr},
         }) {
        auto opened = shell::address_a_page_may_open(c.caller, c.page);
        if (c.opened) {
            // The assertion leaves the test on a refusal, so value() below is read only from a
            // success.
            ASSERT_TRUE(opened) << c.page << ": " << opened.error();
            EXPECT_EQ(opened.value(), c.opened);
        } else {
            EXPECT_FALSE(opened) << c.caller << " opening " << c.page;
        }
    }
}

} // namespace
