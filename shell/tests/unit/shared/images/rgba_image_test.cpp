/*
 * Covers both ways of getting an RGBA image: make_rgba_image, which takes raw bytes with a claimed
 * size, and decode_image, which unpacks an encoded picture. The decoding tests paint a GdkPixbuf,
 * turn it into PNG bytes with encode, and compare what comes back. Size limits, padded rows, alpha
 * and the error texts are each checked.
 */
#include "images/rgba_image.hpp"
#include "shell/gobject.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(RgbaImage, SizeMustMatchTheBytes) {
    struct Case {
        std::size_t bytes;
        // Sizes are 64 bits wide so that the table can hold values whose product overflows.
        std::uint64_t width, height;
        const char* error; // nullptr: accepted
    };
    // The 4097x4096 row supplies only 4 bytes, yet expects "too large" and not a byte count error,
    // so the size limit has to be tested before the length of the data.
    const Case cases[] = {
        {8, 2, 1, nullptr},
        {4, 1, 1, nullptr},
        {3, 1, 1, "an image of 1x1 pixels needs 4 bytes of RGBA data, but 3 were given"},
        {12, 2, 1, "an image of 2x1 pixels needs 8 bytes of RGBA data, but 12 were given"},
        {0, 0, 3, "an image must be at least 1 pixel wide and high, not 0x3"},
        {0, 3, 0, "an image must be at least 1 pixel wide and high, not 3x0"},
        {4, 1ull << 32, 1, "an image of 4294967296x1 pixels is too large"},
        {4, 4097, 4096, "an image of 4097x4096 pixels is too large"},
        // 2^31 * 2^31 * 4 wraps to 0 in 64 bits: must not pass for an empty buffer.
        {0, 1ull << 31, 1ull << 31, "an image of 2147483648x2147483648 pixels is too large"},
    };
    for (const Case& c : cases) {
        auto image = make_rgba_image(std::vector<std::uint8_t>(c.bytes, 7), c.width, c.height);
        if (c.error == nullptr) {
            ASSERT_TRUE(image) << image.error();
            EXPECT_EQ(image.value().width, c.width);
            EXPECT_EQ(image.value().rgba.size(), c.bytes);
        } else {
            ASSERT_FALSE(image) << c.width << "x" << c.height;
            EXPECT_EQ(image.error(), c.error);
        }
    }
}

// Returns a copy of the encoded bytes. The nullptr that ends the save call closes its list of
// options. A failed save is recorded by EXPECT_TRUE without stopping the test.
std::vector<std::uint8_t> encode(GdkPixbuf* pixbuf, const char* type) {
    gchar* buffer = nullptr;
    gsize size = 0;
    GError_ptr error;
    EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type, out(error), nullptr));
    // GdkPixbuf allocates the buffer with GLib, so it must be released with g_free and not delete.
    std::unique_ptr<gchar, GFree> owned(buffer);
    return {owned.get(), owned.get() + size};
}

// An RGB picture 3 pixels wide has padded rows; the result must be tight RGBA, opaque.
TEST(RgbaImage, DecodingUnpadsRowsAndAddsOpacity) {
    GRef<GdkPixbuf> rgb = adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 3, 2));
    // Three pixels of 3 bytes take 9, so a larger stride proves that the rows are padded. Without
    // padding the test would not exercise the unpacking.
    ASSERT_GT(gdk_pixbuf_get_rowstride(rgb.get()), 9);
    guint8* pixels = gdk_pixbuf_get_pixels(rgb.get());
    const int stride = gdk_pixbuf_get_rowstride(rgb.get());
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            // Rows are reached by stride, not by width * 3, because of the padding. Pixel (2, 1)
            // gets 10 * 2, 100 + 1 and 200, which is the last "20, 101, 200" in the expected
            // bytes.
            guint8* p = pixels + y * stride + x * 3;
            p[0] = static_cast<guint8>(10 * x);
            p[1] = static_cast<guint8>(100 + y);
            p[2] = 200;
        }
    }
    auto image = decode_image(encode(rgb.get(), "png"));
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image.value().width, 3u);
    EXPECT_EQ(image.value().height, 2u);
    const std::vector<std::uint8_t> expected = {
        0, 100, 200, 255, 10, 100, 200, 255, 20, 100, 200, 255,
        0, 101, 200, 255, 10, 101, 200, 255, 20, 101, 200, 255,
    };
    EXPECT_EQ(image.value().rgba, expected);
}

// A small PNG that would unpack into more pixels than a page may hold is refused first.
TEST(RgbaImage, DecodingRefusesPicturesTooLargeToUnpack) {
    GRef<GdkPixbuf> big = adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 4100, 4100));
    // A single flat colour compresses very well, which keeps the PNG under the 1 MiB checked below
    // although its pixels would need about 67 MB as RGBA.
    gdk_pixbuf_fill(big.get(), 0);
    const std::vector<std::uint8_t> png = encode(big.get(), "png");
    ASSERT_LT(png.size(), 1u << 20);
    auto image = decode_image(png);
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error(), "an image of 4100x4100 pixels is too large");
}

TEST(RgbaImage, TranslucentPixelsKeepTheirAlpha) {
    GRef<GdkPixbuf> rgba = adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 1, 1));
    guint8* p = gdk_pixbuf_get_pixels(rgba.get());
    // PNG stores colour that is not multiplied by alpha, so 1, 2, 3 must come back exactly beside
    // the alpha of 77.
    p[0] = 1, p[1] = 2, p[2] = 3, p[3] = 77;
    auto image = decode_image(encode(rgba.get(), "png"));
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image.value().rgba, (std::vector<std::uint8_t>{1, 2, 3, 77}));
}

TEST(RgbaImage, UndecodableInputIsAnError) {
    auto empty = decode_image({});
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error(), "cannot decode the image: no data was given");
    const std::uint8_t garbage[] = {1, 2, 3, 4, 5, 6, 7, 8};
    auto bad = decode_image(garbage);
    ASSERT_FALSE(bad);
    // Only the start of the message is fixed here; the test leaves the rest open.
    EXPECT_EQ(bad.error().rfind("cannot decode the image: ", 0), 0u);
    auto missing = load_image_file("/nonexistent/picture.png");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().rfind("cannot read the image: ", 0), 0u);
}

} // namespace
} // namespace shell
