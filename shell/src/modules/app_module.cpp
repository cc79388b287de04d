/*
 * Answers a page's questions about the application it runs in, mostly straight from the
 * application's description. A call goes from handle to run_command, which looks its name up in
 * the table and resolves or rejects it with the entry's outcome. The table is fixed at
 * construction and its entries capture nothing, so no state carries over from one call to the
 * next.
 */
#include "modules/command_answer.hpp"
#include "modules/core_modules.hpp"
#include "package_format.hpp"
#include "shell/application.hpp"
#include "shell/page_api.hpp"

namespace shell {

namespace {

// Each optional part brings its own sign, so an empty one leaves no stray "-" or "+". The
// pre-release must come before the build: 1.2.3 with pre-release "beta.1" and build "7" gives
// "1.2.3-beta.1+7", and without both just "1.2.3".
std::string version_text(const SemanticVersion& v) {
    std::string text =
        std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
    if (!v.pre_release.empty()) {
        text += "-" + v.pre_release;
    }
    if (!v.build.empty()) {
        text += "+" + v.build;
    }
    return text;
}

class AppModule final : public Module {
  public:
    std::string_view name() const override { return "app"; }
    bool handle(ModuleCall& call) override { return run_command(commands_, call); }
    std::vector<CommandSpec> commands() const override { return command_specs(commands_); }

  private:
    // The keys are views, which is sound because they point at string literals that live as long
    // as the program.
    const CommandTable commands_ = {
        {"name",
         [](ModuleCall& call) -> CommandResult {
             return nlohmann::json(call.app.description().package.name);
         }},
        {"version",
         [](ModuleCall& call) -> CommandResult {
             return nlohmann::json(version_text(call.app.description().package.version));
         }},
        {"identifier",
         [](ModuleCall& call) -> CommandResult {
             return nlohmann::json(call.app.description().identity.identifier);
         }},
        {"bundle_type",
         [](ModuleCall&) -> CommandResult {
             // Without a known format the page gets a JSON null as a normal answer, not an error.
             // Both arms are wrapped in json because the conditional needs one common type.
             auto format = package_format();
             return format ? nlohmann::json(*format) : nlohmann::json(nullptr);
         }},
        {"shell_version",
         [](ModuleCall&) -> CommandResult { return nlohmann::json(std::string(version)); }},
        {"app_hide", not_offered("not built yet")},
        {"app_show", not_offered("not built yet")},
        {"default_window_icon", not_offered("not built yet")},
        {"fetch_data_store_identifiers",
         not_offered("data stores under identifiers are a feature of another platform's engine")},
        {"remove_data_store",
         not_offered("data stores under identifiers are a feature of another platform's engine")},
        {"set_app_theme", not_offered("not built yet")},
        {"set_dock_visibility", not_offered("the desktop has no dock this program can leave")},
    };
};

} // namespace

std::unique_ptr<Module> make_app_module() {
    return std::make_unique<AppModule>();
}

} // namespace shell
