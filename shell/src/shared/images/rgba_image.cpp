/*
 * Converts between encoded pictures, the tightly packed RGBA bytes of RgbaImage, and GdkPixbuf.
 * Files and memory both go through decode_image, which learns the size from the loader's signal
 * and then has from_pixbuf copy the pixels out. Raw bytes from a caller go through make_rgba_image
 * instead, under the same limit on the number of pixels.
 */
#include "images/rgba_image.hpp"

#include "shell/gobject.hpp"

#include <cstring>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <limits>

namespace shell {

namespace {

std::string dimensions(std::uint64_t width, std::uint64_t height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// Copies the pixels out, so the result does not depend on the loader that owns `decoded`. A
// picture with alpha is borrowed and needs a reference of its own; gdk_pixbuf_add_alpha returns a
// new picture, fully opaque, which is adopted as it is.
Result<RgbaImage> from_pixbuf(GdkPixbuf* decoded) {
    GRef<GdkPixbuf> pixbuf = gdk_pixbuf_get_has_alpha(decoded)
                                 ? retain(decoded)
                                 : adopt(gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0));
    if (!pixbuf || gdk_pixbuf_get_bits_per_sample(pixbuf.get()) != 8 ||
        gdk_pixbuf_get_n_channels(pixbuf.get()) != 4) {
        return Error{"cannot decode the image: unsupported pixel layout"};
    }
    const auto width = static_cast<std::size_t>(gdk_pixbuf_get_width(pixbuf.get()));
    const auto height = static_cast<std::size_t>(gdk_pixbuf_get_height(pixbuf.get()));
    const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf.get()));
    const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf.get());
    RgbaImage image{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), {}};
    image.rgba.resize(width * height * 4);
    // Rows may be padded, and the last one need not be: copy each row's pixels only.
    for (std::size_t row = 0; row < height; ++row) {
        // For a picture 3 pixels wide with a stride of 16, row 2 is read at byte 32 and written at
        // byte 24.
        std::memcpy(image.rgba.data() + row * width * 4, pixels + row * stride, width * 4);
    }
    return image;
}

} // namespace

Result<RgbaImage> make_rgba_image(std::vector<std::uint8_t> rgba, std::uint64_t width,
                                  std::uint64_t height) {
    if (width == 0 || height == 0) {
        return Error{"an image must be at least 1 pixel wide and high, not " +
                     dimensions(width, height)};
    }
    // Testing each side first keeps the product from overflowing: with both at most 2^24, it is at
    // most 2^48. The multiplication by 4 below relies on this too.
    if (width > largest_image_pixels || height > largest_image_pixels ||
        width * height > largest_image_pixels) {
        return Error{"an image of " + dimensions(width, height) + " pixels is too large"};
    }
    const std::uint64_t needed = width * height * 4;
    // Too many bytes are refused as well as too few: a 2x2 picture needs exactly 16.
    if (rgba.size() != needed) {
        return Error{"an image of " + dimensions(width, height) + " pixels needs " +
                     std::to_string(needed) + " bytes of RGBA data, but " +
                     std::to_string(rgba.size()) + " were given"};
    }
    return RgbaImage{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                     std::move(rgba)};
}

namespace {

// Carries the size from the signal handler back to decode_image. It stays 0x0, which is not too
// large, when the loader never announces a size.
struct AnnouncedSize {
    int width = 0;
    int height = 0;
    bool too_large() const {
        // Widened before multiplying, since the product of two ints may not fit in an int.
        // 4096x4096 just passes; 5000x4000 makes 20000000 pixels and does not.
        return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) >
               largest_image_pixels;
    }
};

// Runs inside the loader's write or close call, while `announced` in decode_image is still alive.
// It records the original size, which the refusal later reports instead of 1x1.
void on_size_prepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
    auto& announced = *static_cast<AnnouncedSize*>(data);
    announced = {width, height};
    if (announced.too_large()) {
        gdk_pixbuf_loader_set_size(loader, 1, 1); // decode next to nothing; refused below
    }
}

} // namespace

Result<RgbaImage> decode_image(std::span<const std::uint8_t> encoded) {
    if (encoded.empty()) {
        return Error{"cannot decode the image: no data was given"};
    }
    GRef<GdkPixbufLoader> loader = adopt(gdk_pixbuf_loader_new());
    // The size is known before the pixels are: refuse then, before anything is unpacked.
    AnnouncedSize announced;
    g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(on_size_prepared), &announced);
    GError_ptr error;
    const bool written =
        gdk_pixbuf_loader_write(loader.get(), encoded.data(), encoded.size(), out(error));
    // Closing is needed in every case; on a write error it only confirms the failure.
    GError_ptr close_error;
    const bool closed = gdk_pixbuf_loader_close(loader.get(), out(close_error));
    if (!written || !closed) {
        // The write error comes first because it is the original cause; closing a loader that
        // failed midway tends to add only a consequence. Either may be unset, hence the fallback
        // text.
        const GError* cause = error ? error.get() : close_error.get();
        return Error{std::string("cannot decode the image: ") +
                     (cause ? cause->message : "unknown format")};
    }
    if (announced.too_large()) {
        return Error{"an image of " + dimensions(announced.width, announced.height) +
                     " pixels is too large"};
    }
    // The loader keeps ownership of this picture, so it is not adopted here.
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (!pixbuf) {
        return Error{"cannot decode the image: the data holds no picture"};
    }
    return from_pixbuf(pixbuf);
}

Result<RgbaImage> load_image_file(const std::string& path) {
    gchar* raw = nullptr;
    gsize length = 0;
    GError_ptr error;
    if (!g_file_get_contents(path.c_str(), &raw, &length, out(error))) {
        return Error{std::string("cannot read the image: ") + error->message};
    }
    // Owns the buffer until decode_image has returned. The length comes from the read, since
    // encoded data may contain zero bytes; an empty file is refused by decode_image.
    std::unique_ptr<gchar, GFree> contents(raw);
    return decode_image(std::span(reinterpret_cast<const std::uint8_t*>(contents.get()), length));
}

GRef<GdkPixbuf> pixbuf_of(std::uint32_t width, std::uint32_t height,
                          std::span<const std::uint8_t> rgba) {
    if (width == 0 || height == 0 ||
        rgba.size() != static_cast<std::uint64_t>(width) * height * 4) {
        return nullptr;
    }
    // g_bytes_new copies the pixels and the picture holds its own reference to that copy, so the
    // caller's span may go away afterwards.
    GBytes_ptr bytes(g_bytes_new(rgba.data(), rgba.size()));
    return adopt(gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8,
                                           static_cast<int>(width), static_cast<int>(height),
                                           static_cast<int>(width * 4)));
}

} // namespace shell
