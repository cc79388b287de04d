#pragma once
// How a program's built-in loading page looks, so the shell can draw the same ring natively
// while the engine does not draw that page, and give its own pages the same colours.

#include <cstdint>
#include <string>

namespace shell {

struct LoadingLook {
    std::string page = "index.html";       // the built-in page this look stands in for
    std::uint32_t background = 0x808080ff; // 0xRRGGBBAA, also the error page's ground
    std::uint32_t ring_track = 0xffffff4d; // the ring's faint part
    std::uint32_t ring_arc = 0xffffffffU;  // its solid quarter, on top; the error page's text
    double diameter = 50;                  // logical pixels, the ring's width included
    double thickness = 5;
    double seconds_per_turn = 1;
};

} // namespace shell
