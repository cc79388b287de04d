#pragma once

#include "shell/result.hpp"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace embed {

struct RawPixels {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba; // straight alpha, rows from the top, no padding
};

shell::Result<RawPixels> decode_icon(const std::filesystem::path& png);

} // namespace embed
