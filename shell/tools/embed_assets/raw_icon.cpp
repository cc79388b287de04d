/*
 * Decodes an icon with GdkPixbuf into tightly packed 8-bit RGBA. An image without alpha gets a
 * fully opaque channel, the resulting layout is checked, and the rows are then copied one by one
 * to drop any padding between them.
 */
#include "raw_icon.hpp"

#include "shell/gobject.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace embed {

shell::Result<RawPixels> decode_icon(const std::filesystem::path& png) {
    shell::GError_ptr error;
    auto loaded = shell::adopt(gdk_pixbuf_new_from_file(png.c_str(), shell::out(error)));
    if (!loaded) {
        return shell::Error{"cannot load " + png.string() + ": " +
                            (error ? error->message : "unknown error")};
    }
    // GdkPixbuf keeps straight (not premultiplied) samples; only alpha may be missing.
    auto pixbuf = gdk_pixbuf_get_has_alpha(loaded.get())
                      ? std::move(loaded)
                      : shell::adopt(gdk_pixbuf_add_alpha(loaded.get(), FALSE, 0, 0, 0));
    // A null from a failed alpha conversion ends here too. The copy below counts on four one-byte
    // samples per pixel, so it must not run before these checks.
    if (!pixbuf || gdk_pixbuf_get_colorspace(pixbuf.get()) != GDK_COLORSPACE_RGB ||
        gdk_pixbuf_get_bits_per_sample(pixbuf.get()) != 8 ||
        gdk_pixbuf_get_n_channels(pixbuf.get()) != 4) {
        return shell::Error{png.string() + " does not decode to 8-bit RGBA"};
    }
    RawPixels pixels;
    pixels.width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(pixbuf.get()));
    pixels.height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(pixbuf.get()));
    const auto row_bytes = std::size_t{pixels.width} * 4;
    // The distance between row starts, which may exceed row_bytes: a 32 pixel wide icon has 128
    // bytes of samples in each row, whatever the stride.
    const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf.get()));
    const guint8* samples = gdk_pixbuf_read_pixels(pixbuf.get());
    pixels.rgba.reserve(row_bytes * pixels.height);
    // Rows may be padded; the last one need not be.
    for (std::uint32_t y = 0; y < pixels.height; ++y) {
        const guint8* row = samples + y * stride;
        pixels.rgba.insert(pixels.rgba.end(), row, row + row_bytes);
    }
    return pixels;
}

} // namespace embed
