#include "modules/core_modules.hpp"
#include "package_format.hpp"
#include "shell/application.hpp"
#include "shell/page_api.hpp"

namespace shell {

namespace {

class AppModule final : public Module {
  public:
    std::string_view name() const override { return "app"; }

    bool handle(ModuleCall& call) override {
        const ApplicationDescription& description = call.app.description();
        if (call.command == "name") {
            call.resolver.resolve(description.package.name);
        } else if (call.command == "version") {
            const SemanticVersion& v = description.package.version;
            std::string text = std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
                               std::to_string(v.patch);
            if (!v.pre_release.empty()) {
                text += "-" + v.pre_release;
            }
            if (!v.build.empty()) {
                text += "+" + v.build;
            }
            call.resolver.resolve(text);
        } else if (call.command == "identifier") {
            call.resolver.resolve(description.identity.identifier);
        } else if (call.command == "bundle_type") {
            auto format = package_format();
            call.resolver.resolve(format ? nlohmann::json(*format) : nlohmann::json(nullptr));
        } else if (call.command == "shell_version") {
            call.resolver.resolve(std::string(version));
        } else {
            return false;
        }
        return true;
    }
};

} // namespace

std::unique_ptr<Module> make_app_module() {
    return std::make_unique<AppModule>();
}

} // namespace shell
