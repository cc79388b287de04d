// Adding the build's hash sources to a content-security policy.

#include "assets/csp_policy.hpp"

#include <gtest/gtest.h>

namespace {

using Kind = shell::CspSourceHash::Kind;

TEST(AddCspHashes, ExtendsOrAddsTheMatchingDirectives) {
    const std::vector<shell::CspSourceHash> both = {
        {Kind::Script, "'sha256-a'"}, {Kind::Style, "'sha256-b'"}, {Kind::Script, "'sha256-c'"}};
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"script-src 'self'; style-src 'none'",
         "script-src 'self' 'sha256-a' 'sha256-c'; style-src 'none' 'sha256-b'"},
        // A new directive starts from default-src, or the page's own files would be refused.
        {"default-src 'self' app:", "default-src 'self' app:; script-src 'self' app: 'sha256-a' "
                                    "'sha256-c'; style-src 'self' app: 'sha256-b'"},
        {"img-src *", "img-src *; script-src 'sha256-a' 'sha256-c'; style-src 'sha256-b'"},
        {"", "script-src 'sha256-a' 'sha256-c'; style-src 'sha256-b'"},
        // Directive names are case-insensitive; spacing and empty directives are tidied.
        {"  SCRIPT-SRC  'self' ;; Style-Src 'self';",
         "SCRIPT-SRC 'self' 'sha256-a' 'sha256-c'; Style-Src 'self' 'sha256-b'"},
    };
    for (const auto& [policy, expected] : cases) {
        EXPECT_EQ(shell::add_csp_hashes(policy, both), expected) << policy;
    }
}

TEST(AddCspHashes, WithoutHashesOfAKindLeavesItsDirectiveAlone) {
    EXPECT_EQ(shell::add_csp_hashes("default-src 'self'", {{Kind::Script, "'sha256-a'"}}),
              "default-src 'self'; script-src 'self' 'sha256-a'");
    EXPECT_EQ(shell::add_csp_hashes("default-src 'self'", {}), "default-src 'self'");
}

} // namespace
