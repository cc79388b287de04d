#include "modules/app/package_format.hpp"

namespace shell {

namespace {
// Three bytes in a section of their own, so a packaging step can find and overwrite them
// in the packaged copy without rebuilding. A plain build reads "UNK".
[[gnu::section(".pkgfmt"), gnu::used]] volatile const char marker[3] = {'U', 'N', 'K'};
} // namespace

std::optional<std::string> package_format() {
    const std::string text{marker[0], marker[1], marker[2]};
    if (text == "DEB") {
        return "deb";
    }
    if (text == "RPM") {
        return "rpm";
    }
    if (text == "APP") {
        return "appimage";
    }
    if (text == "MSI") {
        return "msi";
    }
    if (text == "NSS") {
        return "nsis";
    }
    return std::nullopt;
}

} // namespace shell
