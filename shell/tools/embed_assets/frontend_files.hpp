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

// Every regular file below `folder`, at any depth, sorted by key so that output is reproducible.
shell::Result<std::vector<FrontendFile>> read_frontend(const std::filesystem::path& folder);

} // namespace embed
