// Which start-up addresses the loading page may be sent to.

#include "startup_url.hpp"

#include <gtest/gtest.h>

namespace {

// An empty result means the address is accepted. The scheme is matched without regard to case, and
// text without a scheme, even the empty string, has nothing to refuse.
TEST(StartupUrl, WebPagesLocalFilesAndReferencesWithoutSchemeAreTaken) {
    for (const char* url :
         {"http://localhost:3000", "HTTPS://example.test/app", "file:///srv/a.html", "",
          "index.html", "/other?x=1", "//example.test/x"}) {
        EXPECT_EQ(assistant::startup_url_refusal(url), std::nullopt) << url;
    }
}

// URL parsers drop leading spaces and control characters, and tabs or line breaks anywhere, so the
// check has to see through them too. For example "java\tscr\nipt:" must be reported as javascript,
// cleaned and in lower case.
TEST(StartupUrl, OtherSchemesAreRefusedEvenWhenDisguised) {
    struct Case {
        const char* url;
        const char* scheme;
    };
    for (const Case& c :
         {Case{"javascript:alert(1)", "javascript"}, Case{"JavaScript:alert(1)", "javascript"},
          Case{" \x01javascript:alert(1)", "javascript"},
          Case{"java\tscr\nipt:alert(1)", "javascript"},
          Case{"data:text/html,<script>1</script>", "data"},
          Case{"app://localhost/index.html", "app"}, Case{"ftp://example.test/", "ftp"}}) {
        auto refusal = assistant::startup_url_refusal(c.url);
        ASSERT_TRUE(refusal) << c.url;
        EXPECT_EQ(*refusal, std::string("scheme \"") + c.scheme + "\" is not http, https or file");
    }
}

// The engine drops a navigation to such a port silently: the ring would turn for good.
TEST(StartupUrl, PortsOfOtherProtocolsAreRefused) {
    // Leading zeros must not hide a port: 010080 is read as 10080 and refused.
    for (const char* url : {"http://127.0.0.1:9/", "https://example.test:25/mail",
                            "HTTP://localhost:6667", "http://localhost:010080/"}) {
        auto refusal = assistant::startup_url_refusal(url);
        ASSERT_TRUE(refusal) << url;
        // Only this part of the message is fixed here; the text before it is left open.
        EXPECT_NE(refusal->find(" is one that web pages may not use (it belongs to another "
                                "protocol)"),
                  std::string::npos)
            << *refusal;
    }
    // The colons inside [::1] must not be taken for the start of the port, and 65535 is the
    // highest port there is.
    for (const char* url : {"http://localhost:3000", "http://127.0.0.1:8080/x",
                            "https://example.test:443/", "http://[::1]:65535/"}) {
        EXPECT_EQ(assistant::startup_url_refusal(url), std::nullopt) << url;
    }
}

} // namespace
