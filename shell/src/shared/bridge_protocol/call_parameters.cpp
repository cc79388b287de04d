#include "bridge_protocol/call_parameters.hpp"

#include "shell/gobject.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace shell {

namespace {

// GVariant's framing offsets take the fewest bytes that can address the whole container.
std::size_t offset_size_for(std::size_t body, std::size_t offsets) {
    if (body + offsets <= G_MAXUINT8) {
        return 1;
    }
    if (body + 2 * offsets <= G_MAXUINT16) {
        return 2;
    }
    if (body + 4 * offsets <= G_MAXUINT32) {
        return 4;
    }
    return 8;
}

} // namespace

GVariant* call_text_parameters(std::string_view document, std::string_view text) {
    // Both strings with their NULs, then the end of the first, little-endian.
    const std::size_t first_end = document.size() + 1;
    const std::size_t body = first_end + text.size() + 1;
    const std::size_t offset_size = offset_size_for(body, 1);
    auto* data = static_cast<char*>(g_malloc(body + offset_size));
    std::memcpy(data, document.data(), document.size());
    data[document.size()] = '\0';
    std::memcpy(data + first_end, text.data(), text.size());
    data[body - 1] = '\0';
    for (std::size_t i = 0; i < offset_size; ++i) {
        data[body + i] = static_cast<char>((first_end >> (8 * i)) & 0xff);
    }
    return g_variant_new_from_data(G_VARIANT_TYPE("(ss)"), data, body + offset_size, FALSE, g_free,
                                   data);
}

std::string_view call_text_of(GVariant* parameters) {
    GVariant_ptr text(g_variant_get_child_value(parameters, 1));
    const auto* data = static_cast<const char*>(g_variant_get_data(text.get()));
    const std::size_t size = g_variant_get_size(text.get());
    if (!data || size == 0 || data[size - 1] != '\0') {
        return {};
    }
    // The child's data is the parent's, which the message keeps while the call is read.
    return std::string_view(data, size - 1);
}

} // namespace shell
