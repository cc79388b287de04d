#pragma once

#include "shell/result.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace embed {

struct FrontendFile {
    std::string key; // "/" + relative path with "/" separators
    std::vector<std::uint8_t> bytes;
};

shell::Result<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path);

// Every regular file below the folders, at any depth, sorted by key so that output is
// reproducible. A key that two folders both hold is an error, not one file hiding the other.
shell::Result<std::vector<FrontendFile>>
read_frontend(const std::vector<std::filesystem::path>& folders);

} // namespace embed
