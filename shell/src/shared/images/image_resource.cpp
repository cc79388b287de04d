/*
 * Stores decoded pictures in the resource table and finds them again by id when a call names one
 * as an icon. Errors from decoding, the table or the arguments are passed on with their text
 * unchanged.
 */
#include "images/image_resource.hpp"

namespace shell {

Result<nlohmann::json> keep_image(ResourceTable& resources, const std::string& owner,
                                  Result<RgbaImage> image) {
    if (!image) {
        return Error{image.error()};
    }
    // Asked before the resource is made, so a refusal adds nothing to the table.
    if (auto room = resources.room_for(owner); !room) {
        return Error{room.error()};
    }
    auto resource = std::make_shared<ImageResource>(std::move(image).value());
    return nlohmann::json(resources.add(std::move(resource), owner));
}

Result<std::shared_ptr<const RgbaImage>> icon_argument(const ResourceTable& resources,
                                                       const Arguments& args, std::string_view key,
                                                       std::string_view what) {
    auto value = args.value(key);
    if (!value) {
        return Error{value.error()};
    }
    // Must come before whole_number, which would report a missing or null id as an error.
    if (value.value().is_null()) {
        return std::shared_ptr<const RgbaImage>();
    }
    auto rid = args.whole_number(key);
    if (!rid) {
        return Error{rid.error()};
    }
    auto found = resources.find_as<ImageResource>(rid.value());
    if (!found) {
        return args.invalid(key,
                            "no image is open under resource id " + std::to_string(rid.value()));
    }
    const RgbaImage& picture = found->image;
    // Each side is checked alone: 512x512 passes, 513x16 does not.
    if (picture.width > largest_icon || picture.height > largest_icon) {
        return args.invalid(
            key, "a " + std::string(what) + " can be at most " + std::to_string(largest_icon) +
                     "x" + std::to_string(largest_icon) + " pixels, not " +
                     std::to_string(picture.width) + "x" + std::to_string(picture.height));
    }
    // Points at the picture but shares ownership of the whole ImageResource, so the pixels are not
    // copied.
    return std::shared_ptr<const RgbaImage>(found, &found->image);
}

} // namespace shell
