#include "application_impl.hpp"
#include "bridge_protocol/web_process_folder.hpp"
#include "compositing/compositing_policy.hpp"
#include "modules/core_modules.hpp"
#include "modules/module_catalogue.hpp"
#include "shell/negotiate_trust.hpp"
#include "sign_in/negotiate_trust.hpp"
#include "web_context.hpp"

#include <algorithm>
#include <set>

namespace shell {

struct ApplicationBuilder::Parts {
    std::vector<std::unique_ptr<Module>> core = core_modules();
    std::vector<std::unique_ptr<Module>> extensions;
    CommandHandler command_handler;
    StartupHook startup_hook;
    std::vector<std::string> notifying_addresses;
    std::string startup_address;
};

ApplicationBuilder::ApplicationBuilder() : parts_(std::make_unique<Parts>()) {}
// A builder that was moved from has no parts left and must not be used until another is assigned
// to it.
ApplicationBuilder::ApplicationBuilder(ApplicationBuilder&&) noexcept = default;
ApplicationBuilder& ApplicationBuilder::operator=(ApplicationBuilder&&) noexcept = default;
ApplicationBuilder::~ApplicationBuilder() = default;

ApplicationBuilder ApplicationBuilder::with_defaults() {
    // First thing, while the process has no other thread: the engine takes its compositing
    // mode from the environment.
    (void)apply_compositing_policy();
    // Unset, the engine's HTTP layer would hand the ticket to every https site that asks.
    shell::trust_for_negotiate({});
    return ApplicationBuilder();
}

ApplicationBuilder&
ApplicationBuilder::trust_for_negotiate(const std::vector<std::string>& addresses) {
    std::vector<std::string> origins;
    for (const std::string& address : addresses) {
        if (auto origin = negotiate_origin(address);
            origin && std::find(origins.begin(), origins.end(), *origin) == origins.end()) {
            origins.push_back(*origin);
        }
    }
    shell::trust_for_negotiate(origins);
    return *this;
}

// Takes ownership. A name that is already taken is reported by build(), not here.
ApplicationBuilder& ApplicationBuilder::add_extension(std::unique_ptr<Module> extension) {
    parts_->extensions.push_back(std::move(extension));
    return *this;
}

ApplicationBuilder& ApplicationBuilder::set_command_handler(CommandHandler handler) {
    parts_->command_handler = std::move(handler);
    return *this;
}

ApplicationBuilder& ApplicationBuilder::set_startup_hook(StartupHook hook) {
    parts_->startup_hook = std::move(hook);
    return *this;
}

// Calls add up, while the other setters replace what was set before.
ApplicationBuilder& ApplicationBuilder::allow_notifications_from(std::string address) {
    parts_->notifying_addresses.push_back(std::move(address));
    return *this;
}

ApplicationBuilder& ApplicationBuilder::set_startup_address(std::string address) {
    parts_->startup_address = std::move(address);
    return *this;
}

Result<access::AccessRules>
ApplicationBuilder::access_rules(const std::vector<access::Capability>& capabilities) const {
    access::Catalogue catalogue = module_catalogue(parts_->core, parts_->extensions);
    // Resolved while the catalogue is still here to be read; afterwards both move into the rules
    // together.
    auto grant = access::try_resolve(catalogue, capabilities);
    if (!grant) {
        return Error{"the granted commands do not resolve: " + grant.error()};
    }
    return access::AccessRules(std::move(catalogue), std::move(grant).value());
}

std::vector<std::string> ApplicationBuilder::answered_commands() const {
    std::vector<std::string> keys;
    for (const auto* modules : {&parts_->core, &parts_->extensions}) {
        for (const auto& module : *modules) {
            for (const CommandSpec& command : module->commands()) {
                // A command with a reason in `not_offered` is known to the access rules but is not
                // answered, so it is left out.
                if (command.not_offered.empty()) {
                    keys.push_back(access::command_key(module->name(), command.name));
                }
            }
        }
    }
    return keys;
}

Result<Application> ApplicationBuilder::build(ApplicationDescription description) && {
    std::set<std::string> labels;
    for (const WindowSettings& window : description.windows) {
        if (!labels.insert(window.label).second) {
            return Error{"two windows are labelled `" + window.label + "`"};
        }
    }
    for (const auto& extension : parts_->extensions) {
        const auto same_name = [&](const std::unique_ptr<Module>& other) {
            return other.get() != extension.get() && other->name() == extension->name();
        };
        if (std::ranges::any_of(parts_->core, same_name) ||
            std::ranges::any_of(parts_->extensions, same_name)) {
            return Error{"a module named `" + std::string(extension->name()) +
                         "` is registered twice"};
        }
    }
    auto rules = access_rules(description.capabilities);
    if (!rules) {
        return Error{rules.error()};
    }
    auto web_process = web_process_folder();
    if (!web_process) {
        return Error{web_process.error()};
    }
    auto modules = std::move(parts_->core);
    for (auto& extension : parts_->extensions) {
        modules.push_back(std::move(extension));
    }
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* display = g_getenv("DISPLAY");
        return Error{std::string("cannot open display: ") + (display ? display : "")};
    }

    auto impl = std::make_unique<Application::Impl>();
    impl->description_ = std::move(description);
    impl->command_handler = std::move(parts_->command_handler);
    impl->startup_hook = std::move(parts_->startup_hook);
    impl->startup_address = std::move(parts_->startup_address);
    impl->modules_ = std::move(modules);
    impl->notifying_addresses = std::move(parts_->notifying_addresses);
    impl->rules = std::move(rules).value();
    impl->web_process_folder = std::move(web_process).value();
    return Application(std::move(impl));
}

} // namespace shell
