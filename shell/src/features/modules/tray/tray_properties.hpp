#pragma once
// The values a status icon shows on the bus, built from what pages hand over: pictures in
// the protocol's pixel order and the tooltip structure.

#include "images/rgba_image.hpp"
#include "shell/gobject.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace shell {

// Straight RGBA to ARGB32 with its bytes in network order: A, R, G, B for every pixel.
std::vector<std::uint8_t> argb32_network_order(const RgbaImage& image);

// a(iiay): one pixmap for a picture, none without one.
GVariant_ptr icon_pixmaps(const RgbaImage* image);

// (sa(iiay)ss): no icon name, the picture's pixmaps, the title line and the body text.
GVariant_ptr tooltip_value(const RgbaImage* image, const std::string& title,
                           const std::string& text);

} // namespace shell
