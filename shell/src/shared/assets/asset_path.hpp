#pragma once
// Turning a request on the private scheme into the path P that names a built-in file.

#include <string>
#include <string_view>
#include <vector>

namespace shell {

// The path after `origin` with query and fragment cut off, one trailing "/" dropped,
// percent-decoded (invalid UTF-8 becomes U+FFFD), then "index.html" when empty, else without
// its leading "/". A URL outside `origin` gives the empty path, hence "index.html".
std::string asset_path_from_url(std::string_view request_url, std::string_view origin);

// The keys tried for P, best first; the last is always the loading page.
std::vector<std::string> asset_key_candidates(std::string_view path);

} // namespace shell
