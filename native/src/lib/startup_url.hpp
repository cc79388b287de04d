#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace assistant {

// Where the window goes when nothing says otherwise: the local development server.
inline constexpr std::string_view default_startup_url = "http://localhost:3000";

// STARTUP_URL exactly as set (even empty); the default when it is unset or not UTF-8.
std::string resolve_startup_url();

// Why the window may not be sent to `url`, or nothing when it may. The address runs in the
// built-in loading page, with its rights: only web pages and local files may start, and a
// reference without a scheme stays on built-in content. A `javascript:` address would run
// as the loading page.
std::optional<std::string> startup_url_refusal(std::string_view url);

} // namespace assistant
