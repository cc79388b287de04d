#pragma once
// Colours as descriptions and commands carry them, 0xRRGGBBAA, in the toolkit's form.

#include <cstdint>
#include <gdk/gdk.h>

namespace shell {

inline GdkRGBA gdk_rgba_of(std::uint32_t rgba) {
    return {((rgba >> 24) & 0xff) / 255.0, ((rgba >> 16) & 0xff) / 255.0,
            ((rgba >> 8) & 0xff) / 255.0, (rgba & 0xff) / 255.0};
}

} // namespace shell
