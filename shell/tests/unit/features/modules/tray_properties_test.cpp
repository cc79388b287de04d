/*
 * Checks how an image and its texts become the GVariants that describe a tray icon. One two-pixel
 * image feeds the tests in three layers: the byte reordering alone, the pixmap array that wraps
 * those bytes, and the tooltip tuple that wraps the pixmap array.
 */
#include "modules/tray/tray_properties.hpp"

#include <gtest/gtest.h>

namespace shell {
namespace {

RgbaImage two_pixels() {
    // A half-transparent red, then an opaque blue-green: straight colour, not premultiplied.
    return {2, 1, {0xff, 0x00, 0x00, 0x80, 0x00, 0x40, 0xc0, 0xff}};
}

TEST(TrayProperties, PixelsGoAlphaFirstInNetworkOrder) {
    // The alpha byte of each pixel moves from the end to the front: ff 00 00 80 becomes 80 ff 00
    // 00.
    EXPECT_EQ(argb32_network_order(two_pixels()),
              (std::vector<std::uint8_t>{0x80, 0xff, 0x00, 0x00, 0xff, 0x00, 0x40, 0xc0}));
}

TEST(TrayProperties, PixmapsCarrySizeAndPixels) {
    const RgbaImage image = two_pixels();
    GVariant_ptr none = icon_pixmaps(nullptr);
    EXPECT_STREQ(g_variant_get_type_string(none.get()), "a(iiay)");
    EXPECT_EQ(g_variant_n_children(none.get()), 0u);

    GVariant_ptr one = icon_pixmaps(&image);
    ASSERT_EQ(g_variant_n_children(one.get()), 1u);
    gint32 width = 0, height = 0;
    GVariant* raw = nullptr;
    // The @ in the format hands out the byte array as a new reference instead of unpacking it, so
    // raw must be given to a GVariant_ptr to be released.
    g_variant_get_child(one.get(), 0, "(ii@ay)", &width, &height, &raw);
    GVariant_ptr bytes(raw);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 1);
    gsize size = 0;
    const auto* data =
        static_cast<const std::uint8_t*>(g_variant_get_fixed_array(bytes.get(), &size, 1));
    EXPECT_EQ(std::vector<std::uint8_t>(data, data + size), argb32_network_order(image));
}

TEST(TrayProperties, TooltipHoldsTitleTextAndIcon) {
    const RgbaImage image = two_pixels();
    GVariant_ptr tooltip = tooltip_value(&image, "Assistant", "2 new messages");
    EXPECT_STREQ(g_variant_get_type_string(tooltip.get()), "(sa(iiay)ss)");
    const gchar* icon_name = nullptr;
    const gchar* title = nullptr;
    const gchar* text = nullptr;
    GVariant* raw = nullptr;
    g_variant_get(tooltip.get(), "(&s@a(iiay)&s&s)", &icon_name, &raw, &title, &text);
    GVariant_ptr pixmaps(raw);
    EXPECT_STREQ(icon_name, "");
    EXPECT_EQ(g_variant_n_children(pixmaps.get()), 1u);
    EXPECT_STREQ(title, "Assistant");
    EXPECT_STREQ(text, "2 new messages");

    // Without an image the array still stands at index 1, only empty, so the tuple keeps its type.
    GVariant_ptr bare = tooltip_value(nullptr, "", "");
    GVariant_ptr no_pixmaps(g_variant_get_child_value(bare.get(), 1));
    EXPECT_EQ(g_variant_n_children(no_pixmaps.get()), 0u);
}

} // namespace
} // namespace shell
