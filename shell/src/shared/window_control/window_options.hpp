#pragma once
// The settings of a window a page asks for, read from the call's {options: {...}} with the
// keys of the description's window settings (label, url, title, width, height, ...). Keys
// the shell does not read are passed over, as they are in a description.

#include "shell/arguments.hpp"
#include "shell/description.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace shell {

// Checks the kinds and ranges of what is given and that the label is one the access rules
// can name; whether the label is free and the address may be opened is for the caller.
Result<WindowSettings> read_window_options(std::string_view command, const Payload& payload);

// [r, g, b] or [r, g, b, a] from 0 to 255, as 0xRRGGBBAA; nothing when absent or null.
Result<std::optional<std::uint32_t>> read_colour(const Arguments& args, std::string_view key);

} // namespace shell
