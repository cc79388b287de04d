/*
 * Closes entries of the resource table in the shared CoreServices, either one by its "rid" through
 * the close command or all those of a webview when its document ends.
 */
#include "modules/core_modules.hpp"
#include "shell/arguments.hpp"
#include "shell/command_table.hpp"

namespace shell {

namespace {

class ResourcesModule final : public Module {
  public:
    explicit ResourcesModule(std::shared_ptr<CoreServices> services)
        : services_(std::move(services)) {}

    std::string_view name() const override { return "resources"; }

    bool handle(ModuleCall& call) override { return run_command(commands_, call); }
    std::vector<CommandSpec> commands() const override { return command_specs(commands_); }
    // Every core module's resources live in the one table.
    void document_ended(Application&, const std::string& webview) override {
        services_->resources.close_all_of(webview);
    }

  private:
    CommandResult close(ModuleCall& call) {
        auto id = Arguments(call.command, call.payload).whole_number("rid");
        if (!id) {
            return Error{id.error()};
        }
        // The table answers false when it closed nothing, which the caller gets as an error rather
        // than silent success.
        if (!services_->resources.close(id.value())) {
            return Error{"no resource is open under id " + std::to_string(id.value())};
        }
        return nlohmann::json(nullptr);
    }

    std::shared_ptr<CoreServices> services_;
    // The handler captures this to reach the member function, so the table must not outlive the
    // module.
    const CommandTable commands_ = {
        {"close", [this](ModuleCall& call) { return close(call); }},
    };
};

} // namespace

std::unique_ptr<Module> make_resources_module(std::shared_ptr<CoreServices> services) {
    return std::make_unique<ResourcesModule>(std::move(services));
}

} // namespace shell
