#pragma once

#include <optional>
#include <string>

namespace shell {

// The package format this copy of the program was packaged as ("deb", "rpm", "appimage",
// "msi", "nsis"), read from the marker section that the packaging step rewrites.
std::optional<std::string> package_format();

} // namespace shell
