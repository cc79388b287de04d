#pragma once

#include "shell/result.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace embed {

// One Brotli stream at the best (slowest) quality: size at run time matters, build time not.
shell::Result<std::vector<std::uint8_t>> brotli_compress(std::span<const std::uint8_t> plain);

} // namespace embed
