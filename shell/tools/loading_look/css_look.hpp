#pragma once
// The loading page's look as its stylesheet draws it, so that the ring the shell draws
// natively while the engine draws nothing has one source: the page's own stylesheet.

#include "shell/loading_look.hpp"
#include "shell/result.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace look {

// 0xRRGGBBAA from a CSS colour: #rgb, #rgba, #rrggbb, #rrggbbaa, rgb(), rgba(), white, black
// or transparent.
shell::Result<std::uint32_t> parse_colour(std::string_view text);

// The page's background from `body` (background-color, or a background that is only a
// colour) and the ring from `.loader`: its width, its border (width and faint colour, or
// border-width and border-color), border-top-color for the solid arc, and the first time in
// its animation for one turn. What cannot be read is an error naming it, so that a
// stylesheet the ring cannot follow stops the build instead of drawing two looks.
shell::Result<shell::LoadingLook> loading_look_from_css(std::string_view css, std::string page);

} // namespace look
