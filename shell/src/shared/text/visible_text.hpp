#pragma once
// Text a page or a server chose, made fit to stand in the program's own words (a window's
// title, a question's line): only what shows on screen, so it can neither hide nor turn
// around nor break what stands beside it.

#include <cstddef>
#include <glib.h>
#include <string>
#include <string_view>

namespace shell {

// Controls, format characters (direction marks among them), line and paragraph separators,
// unassigned and private-use code points, and the letters and marks that draw nothing.
bool draws_nothing(gunichar c);

// `text` as valid UTF-8 without what draws nothing, every run of spaces, tabs and line
// breaks one space, none at either end; at most `longest` characters, ending in "…" where it was
// cut.
std::string visible_text(std::string_view text, std::size_t longest = std::string::npos);

} // namespace shell
