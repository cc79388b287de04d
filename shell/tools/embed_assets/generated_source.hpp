#pragma once

#include "raw_icon.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace embed {

struct EmbeddedFile {
    std::string key;
    std::vector<std::uint8_t> compressed;
};

struct EmbeddedFrontend {
    std::vector<EmbeddedFile> files;        // sorted by key
    std::vector<std::string> script_hashes; // CSP hash sources for every page
    RawPixels icon;
};

// A C++ source defining shell::embedded::builtin_assets() and
// shell::embedded::default_window_icon().
std::string generated_source(const EmbeddedFrontend& frontend);

} // namespace embed
