/*
 * Splits a version text into its numbers, pre-release and build parts. A regular expression checks
 * the form first, then the three numbers are converted, so "1.2.3-beta.1+42" gives 1, 2, 3,
 * "beta.1" and "42".
 */
#include "shell/description.hpp"

#include <charconv>
#include <regex>

namespace shell {

namespace {
// The grammar of semantic versioning 2.0.0: no leading zeros in numeric parts.
const std::regex& semver_pattern() {
    // Static, so the costly compilation happens once, on first use.
    static const std::regex pattern(
        R"(^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*))"
        R"((?:-((?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*)(?:\.(?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*))*))?)"
        R"((?:\+([0-9a-zA-Z-]+(?:\.[0-9a-zA-Z-]+)*))?$)");
    return pattern;
}

// The pattern sets no limit on digits, so this catches overflow: 18446744073709551616, one past
// the 64-bit range, fails.
bool parse_number(const std::string& digits, std::uint64_t& out) {
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
    return error == std::errc() && end == digits.data() + digits.size();
}
} // namespace

Result<SemanticVersion> parse_semantic_version(std::string_view text) {
    std::match_results<std::string_view::const_iterator> match;
    if (!std::regex_match(text.begin(), text.end(), match, semver_pattern())) {
        return Error{"unexpected character in version: " + std::string(text)};
    }
    SemanticVersion version;
    if (!parse_number(match[1].str(), version.major) ||
        !parse_number(match[2].str(), version.minor) ||
        !parse_number(match[3].str(), version.patch)) {
        return Error{"version number too large: " + std::string(text)};
    }
    // An absent part leaves its group unmatched, which reads as an empty string.
    version.pre_release = match[4].str();
    version.build = match[5].str();
    return version;
}

} // namespace shell
