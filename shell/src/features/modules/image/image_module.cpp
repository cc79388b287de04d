/*
 * Lets pages open pictures and read them back by resource id. Pixels, encoded bytes and a file
 * path are three ways in; each is turned into an image and goes through `open`, which stores it
 * for the calling web view. `rgba` and `size` look it up again through `find`. The resource table
 * is shared, so an image opened here can also serve other modules, for example as a menu icon.
 */
#include "images/image_resource.hpp"
#include "modules/core_modules.hpp"
#include "shell/arguments.hpp"
#include "shell/command_table.hpp"

namespace shell {

namespace {

class ImageModule final : public Module {
  public:
    explicit ImageModule(std::shared_ptr<CoreServices> services) : services_(std::move(services)) {}

    std::string_view name() const override { return "image"; }
    bool handle(ModuleCall& call) override { return run_command(commands_, call); }
    std::vector<CommandSpec> commands() const override { return command_specs(commands_); }

  private:
    // Takes the image as a `Result`, so the callers hand on a failed decode or load without a
    // check of their own.
    CommandResult open(ModuleCall& call, Result<RgbaImage> image) {
        return keep_image(services_->resources, call.caller.webview, std::move(image));
    }

    CommandResult create(ModuleCall& call) {
        const Arguments args(call.command, call.payload);
        auto rgba = args.byte_list("rgba");
        if (!rgba) {
            return Error{rgba.error()};
        }
        auto width = args.whole_number("width");
        if (!width) {
            return Error{width.error()};
        }
        auto height = args.whole_number("height");
        if (!height) {
            return Error{height.error()};
        }
        // RGBA has four bytes to a pixel, so a picture 2 wide and 3 high is a list of 24 bytes.
        return open(call, make_rgba_image(std::move(rgba).value(), width.value(), height.value()));
    }

    // The encoded picture comes as the call's raw bytes, or as a list under "bytes".
    CommandResult from_bytes(ModuleCall& call) {
        const Arguments args(call.command, call.payload);
        // A null pointer means the call did not come as raw bytes, and the list under "bytes" is
        // read instead.
        if (const Bytes* raw = args.raw_bytes()) {
            return open(call, decode_image(*raw));
        }
        auto bytes = args.byte_list("bytes");
        if (!bytes) {
            return Error{bytes.error()};
        }
        return open(call, decode_image(bytes.value()));
    }

    CommandResult from_path(ModuleCall& call) {
        const Arguments args(call.command, call.payload);
        auto path = args.text("path");
        if (!path) {
            return Error{path.error()};
        }
        // C file functions stop at a NUL character, so a path with one inside would name a
        // different file from the one the page wrote.
        if (path.value().empty() || path.value().find('\0') != std::string::npos) {
            return args.invalid("path", "expected the path of an image file");
        }
        return open(call, load_image_file(path.value()));
    }

    // Turns an id without an image into an error that names the id, so `rgba` and `size` can use
    // the result without a null check. The shared pointer keeps the image alive while the answer
    // is built.
    Result<std::shared_ptr<ImageResource>> find(ModuleCall& call) {
        auto id = Arguments(call.command, call.payload).whole_number("rid");
        if (!id) {
            return Error{id.error()};
        }
        auto image = services_->resources.find_as<ImageResource>(id.value());
        if (!image) {
            return Error{"no image is open under resource id " + std::to_string(id.value())};
        }
        return image;
    }

    // The pixels go back as raw bytes: the page gets a Uint8Array.
    CommandResult rgba(ModuleCall& call) {
        auto image = find(call);
        if (!image) {
            return Error{image.error()};
        }
        // The pixels are copied into the answer, as the image stays open and may be read again.
        return nlohmann::json::binary(image.value()->image.rgba);
    }

    CommandResult size(ModuleCall& call) {
        auto image = find(call);
        if (!image) {
            return Error{image.error()};
        }
        const RgbaImage& picture = image.value()->image;
        return nlohmann::json{{"width", picture.width}, {"height", picture.height}};
    }

    std::shared_ptr<CoreServices> services_;
    const CommandTable commands_ = {
        {"new", [this](ModuleCall& call) { return create(call); }},
        {"from_bytes", [this](ModuleCall& call) { return from_bytes(call); }},
        {"from_path", [this](ModuleCall& call) { return from_path(call); }},
        {"rgba", [this](ModuleCall& call) { return rgba(call); }},
        {"size", [this](ModuleCall& call) { return size(call); }},
    };
};

} // namespace

std::unique_ptr<Module> make_image_module(std::shared_ptr<CoreServices> services) {
    return std::make_unique<ImageModule>(std::move(services));
}

} // namespace shell
