#pragma once

#include <string>
#include <string_view>

namespace assistant {

// Where the window goes when nothing says otherwise: the local development server.
inline constexpr std::string_view default_startup_url = "http://localhost:3000";

// STARTUP_URL exactly as set (even empty); the default when it is unset or not UTF-8.
std::string resolveStartupUrl();

} // namespace assistant
