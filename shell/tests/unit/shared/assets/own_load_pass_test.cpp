// The shell's own load past the built-in content rule, and nothing else.

#include "assets/own_load_pass.hpp"

#include <gtest/gtest.h>

namespace {

constexpr const char* error_page = "app://shell/error";
constexpr const char* start_page = "app://localhost/index.html";

TEST(OwnLoadPass, AdmitsOnlyTheAddressTheShellLoadsUntilThatLoadEnds) {
    shell::OwnLoadPass pass;
    EXPECT_FALSE(pass.admits(error_page)) << "nothing loaded yet";
    pass.grant(error_page);
    // A page's or a frame's navigation elsewhere, decided first, neither passes nor uses it up.
    EXPECT_FALSE(pass.admits(start_page));
    EXPECT_FALSE(pass.admits("app://shell/error?x"));
    EXPECT_FALSE(pass.admits(""));
    EXPECT_TRUE(pass.admits(error_page));
    // Another document committing is not the end of the shell's load; its own is.
    pass.load_ended(start_page);
    EXPECT_TRUE(pass.admits(error_page));
    pass.load_ended(error_page);
    EXPECT_FALSE(pass.admits(error_page));
}

TEST(OwnLoadPass, ANewLoadReplacesTheOneBefore) {
    shell::OwnLoadPass pass;
    pass.grant(start_page);
    pass.grant(error_page);
    EXPECT_FALSE(pass.admits(start_page));
    EXPECT_TRUE(pass.admits(error_page));
    pass.load_ended(start_page); // the replaced load failing as it is cancelled
    EXPECT_TRUE(pass.admits(error_page));
}

} // namespace
