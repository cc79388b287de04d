#pragma once

#include <string_view>

namespace shell {

// The script that defines the page-side global `window.__SHELL__` (with `core.invoke`).
// A description that turns the global page API on lists it among its page-API scripts.
std::string_view page_api_script();

// The shell's own version, as pages can ask for it.
inline constexpr std::string_view version = "0.1.0";

} // namespace shell
