// The origins handed to the engine's HTTP layer for Negotiate, in the form it compares.

#include "shell/negotiate_trust.hpp"
#include "sign_in/negotiate_trust.hpp"

#include <gtest/gtest.h>

namespace {

TEST(NegotiateTrust, AnAddressBecomesItsOriginWithItsPortWritten) {
    struct Case {
        const char* address;
        const char* origin;
    };
    for (const Case& c :
         {Case{"https://Intranet.Example/app/?x=1#top", "https://intranet.example:443"},
          Case{"HTTP://localhost:8080", "http://localhost:8080"},
          Case{"http://intranet.example", "http://intranet.example:80"},
          Case{"https://user@intranet.example:8443/", "https://intranet.example:8443"},
          Case{"http://[::1]:3000/", "http://[::1]:3000"}}) {
        EXPECT_EQ(shell::negotiate_origin(c.address), c.origin) << c.address;
    }
}

TEST(NegotiateTrust, OnlyWebAddressesWithAHostHaveOne) {
    for (const char* address :
         {"file:///srv/index.html", "index.html", "", "ftp://example.test/",
          "app://localhost/index.html", "https://", "intranet.example", "http://bad host/"}) {
        EXPECT_EQ(shell::negotiate_origin(address), std::nullopt) << address;
    }
}

// An empty list would trust every https site: "none" must still name something.
TEST(NegotiateTrust, NoOriginTrustsAnOriginNoAddressHas) {
    EXPECT_EQ(shell::trusted_uris_value({}), "https://no-origin.invalid");
    EXPECT_EQ(shell::trusted_uris_value({"http://localhost:8080", "https://intranet.example:443"}),
              "http://localhost:8080,https://intranet.example:443");
}

} // namespace
