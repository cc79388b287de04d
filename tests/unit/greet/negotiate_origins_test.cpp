// Which addresses' origins get the user's Kerberos ticket, from the start-up address and
// ASSISTANT_NEGOTIATE_ORIGINS.

#include "negotiate_origins.hpp"

#include <gtest/gtest.h>

namespace {

using Addresses = std::vector<std::string>;

TEST(NegotiateOrigins, TheStartUpAddressAndTheNamedOnes) {
    struct Case {
        const char* startup;
        std::optional<std::string_view> setting;
        Addresses addresses;
    };
    const std::string start = "https://intranet.example/app/";
    for (const Case& c : {
             Case{start.c_str(), std::nullopt, {start}},
             Case{start.c_str(), "", {start}},
             Case{start.c_str(),
                  "https://hr.example, http://wiki.example:8080\thttps://x.example",
                  {start, "https://hr.example", "http://wiki.example:8080", "https://x.example"}},
             Case{start.c_str(), "none", {}},
             Case{start.c_str(), " NONE ", {}},
             // Not the switch: a list that happens to hold the word.
             Case{start.c_str(), "none,https://hr.example", {start, "https://hr.example"}},
             // A start-up page that is no web page trusts nothing by itself.
             Case{"file:///srv/index.html", std::nullopt, {}},
             Case{"index.html", "https://hr.example", {"https://hr.example"}},
         }) {
        EXPECT_EQ(assistant::negotiate_origins(c.startup, c.setting).addresses, c.addresses)
            << (c.setting ? *c.setting : "(unset)");
    }
}

TEST(NegotiateOrigins, EntriesThatAreNoWebAddressesAreReportedAndLeftOut) {
    auto origins = assistant::negotiate_origins("https://intranet.example/",
                                                "hr.example,*,file:///etc,https://hr.example");
    EXPECT_EQ(origins.addresses, (Addresses{"https://intranet.example/", "https://hr.example"}));
    EXPECT_EQ(origins.refused, (Addresses{"hr.example", "*", "file:///etc"}));
}

} // namespace
