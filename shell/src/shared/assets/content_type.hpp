#pragma once
// The content type a built-in file is served with.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace shell {

// SVG by name; else what the bytes are recognised as; else by the extension of `path`.
std::string builtin_content_type(std::string_view path, std::span<const std::uint8_t> bytes);

} // namespace shell
