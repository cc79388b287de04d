#pragma once
// Which addresses are the shell's own built-in content, and where a window's top-level
// document may go from what it shows.

#include "shell/assets.hpp"
#include "shell/result.hpp"

#include <string>
#include <string_view>

namespace shell {

// The shell counts a page as its own when it comes from the built-in content: the private
// scheme on its one host, with no port and no user name.
bool is_builtin_address(std::string_view uri);

// Turns a window's page setting into an address: "index.html" names built-in content,
// anything with a scheme is taken as it stands.
std::string window_address(std::string_view page);

// Built-in pages run with local rights, so only built-in content may send a top-level
// document there: a page from elsewhere could otherwise open one with an address of its
// choosing. A redirect into the private scheme always comes from elsewhere.
bool may_navigate_top_level(std::string_view committed_uri, std::string_view target_uri,
                            bool is_redirect);

// The address of a new window that the page at `caller_uri` asks to show `page` in: a web
// page, or built-in content where the page itself is built-in, as for its own navigations.
// Files, scripts and data addresses are refused: a window shows pages of the web or of the
// program.
Result<std::string> address_a_page_may_open(std::string_view caller_uri, std::string_view page);

} // namespace shell
