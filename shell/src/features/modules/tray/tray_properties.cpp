/*
 * Turns page pictures and text into D-Bus values for a status icon. Pixels are first reordered
 * into a byte array, which is wrapped with its width and height, and the tooltip embeds that same
 * pixmap array beside its two texts.
 */
#include "modules/tray/tray_properties.hpp"

namespace shell {

std::vector<std::uint8_t> argb32_network_order(const RgbaImage& image) {
    std::vector<std::uint8_t> argb(image.rgba.size());
    // Bytes 10 20 30 FF become FF 10 20 30; an incomplete last pixel is left as zeros.
    for (std::size_t at = 0; at + 3 < image.rgba.size(); at += 4) {
        argb[at] = image.rgba[at + 3];
        argb[at + 1] = image.rgba[at];
        argb[at + 2] = image.rgba[at + 1];
        argb[at + 3] = image.rgba[at + 2];
    }
    return argb;
}

namespace {

// Floating until a container or the caller takes it.
GVariant* pixmap_array(const RgbaImage* image) {
    GVariantBuilder pixmaps;
    g_variant_builder_init(&pixmaps, G_VARIANT_TYPE("a(iiay)"));
    if (image != nullptr && image->width > 0 && image->height > 0) {
        const auto argb = argb32_network_order(*image);
        // GLib copies the bytes, so the local vector may go at the end of this block.
        GVariant* bytes =
            g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
        g_variant_builder_add(&pixmaps, "(ii@ay)", static_cast<gint32>(image->width),
                              static_cast<gint32>(image->height), bytes);
    }
    return g_variant_builder_end(&pixmaps);
}

} // namespace

GVariant_ptr icon_pixmaps(const RgbaImage* image) {
    // Sinking turns the floating reference into one the smart pointer owns and later drops.
    return GVariant_ptr(g_variant_ref_sink(pixmap_array(image)));
}

GVariant_ptr tooltip_value(const RgbaImage* image, const std::string& title,
                           const std::string& text) {
    return GVariant_ptr(g_variant_ref_sink(
        g_variant_new("(s@a(iiay)ss)", "", pixmap_array(image), title.c_str(), text.c_str())));
}

} // namespace shell
