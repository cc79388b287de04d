#pragma once
// A picture a page opened through the image module, as other modules (menus, tray icons,
// windows) find it.

#include "core_services/resource_table.hpp"
#include "images/rgba_image.hpp"
#include "shell/arguments.hpp"

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace shell {

struct ImageResource final : Resource {
    explicit ImageResource(RgbaImage picture) : image(std::move(picture)) {}
    RgbaImage image;
};

// Keeps the picture for the document `owner` and answers its resource id.
Result<nlohmann::json> keep_image(ResourceTable& resources, const std::string& owner,
                                  Result<RgbaImage> image);

// Desktops draw icons at a few dozen to a few hundred pixels; a larger picture only swells
// every message that carries it to them.
inline constexpr std::uint32_t largest_icon = 512;

// The picture whose image resource id the call gives under `key`, to use as an icon (`what`
// names it in errors), which keeps it after the page closes the image; null when the page
// gave null or nothing.
Result<std::shared_ptr<const RgbaImage>> icon_argument(const ResourceTable& resources,
                                                       const Arguments& args, std::string_view key,
                                                       std::string_view what);

} // namespace shell
