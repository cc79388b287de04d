#pragma once
// A picture a page opened through the image module, as other modules (menus) find it.

#include "modules/resource_table.hpp"
#include "modules/rgba_image.hpp"

namespace shell {

struct ImageResource final : Resource {
    explicit ImageResource(RgbaImage picture) : image(std::move(picture)) {}
    RgbaImage image;
};

} // namespace shell
