#pragma once
// Pictures as pages hand them over and get them back: straight (not premultiplied) RGBA,
// 8 bits a channel, rows from the top, no padding.

#include "shell/gobject.hpp"
#include "shell/result.hpp"

#include <cstdint>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <span>
#include <string>
#include <vector>

namespace shell {

// Pictures pages work with are icons and the like; a limit keeps a small compressed file
// from unpacking into gigabytes.
inline constexpr std::uint64_t largest_image_pixels = 4096 * 4096;

struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba; // width * height * 4 bytes
};

// Checks that the bytes are exactly one picture of that size.
Result<RgbaImage> make_rgba_image(std::vector<std::uint8_t> rgba, std::uint64_t width,
                                  std::uint64_t height);

// Decodes an encoded picture (PNG, JPEG, GIF, ... whatever the installed loaders read);
// of an animation, its first frame.
Result<RgbaImage> decode_image(std::span<const std::uint8_t> encoded);

// Reads and decodes a picture file.
Result<RgbaImage> load_image_file(const std::string& path);

// The toolkit's picture of these pixels, sharing a copy of them; null when they are not
// width * height pixels.
GRef<GdkPixbuf> pixbuf_of(std::uint32_t width, std::uint32_t height,
                          std::span<const std::uint8_t> rgba);
inline GRef<GdkPixbuf> pixbuf_of(const RgbaImage& image) {
    return pixbuf_of(image.width, image.height, image.rgba);
}

} // namespace shell
