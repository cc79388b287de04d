#pragma once
// Allowing the build's hashed scripts and styles in a page's content-security policy.

#include "shell/assets.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace shell {

// Appends script hashes to "script-src" and style hashes to "style-src". A missing directive
// is added, starting from the "default-src" sources so that what the policy allowed before
// stays allowed.
std::string add_csp_hashes(std::string_view policy, const std::vector<CspSourceHash>& hashes);

} // namespace shell
