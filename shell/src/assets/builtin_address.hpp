#pragma once
// Which addresses are the shell's own built-in content, and where a window's top-level
// document may go from what it shows.

#include <string_view>

namespace shell {

inline constexpr std::string_view builtin_scheme = "app";
inline constexpr std::string_view builtin_origin = "app://localhost";

// The shell counts a page as its own when it comes from the built-in content: the private
// scheme on its one host, with no port and no user name.
bool is_builtin_address(std::string_view uri);

// Built-in pages run with local rights, so only built-in content may send a top-level
// document there: a page from elsewhere could otherwise open one with an address of its
// choosing. A redirect into the private scheme always comes from elsewhere.
bool may_navigate_top_level(std::string_view committed_uri, std::string_view target_uri,
                            bool is_redirect);

} // namespace shell
