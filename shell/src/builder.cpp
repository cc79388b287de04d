/*
 * Gathers the parts of an application and turns them into one. The setters move their arguments
 * into Parts and return the builder, so calls can be chained. Building checks window labels and
 * module names, starts GTK and then moves everything into a new Impl. That empties the parts,
 * which is why build takes the builder as an rvalue and is meant to run once.
 */
#include "application_impl.hpp"
#include "modules/core_modules.hpp"
#include "web_context.hpp"

#include <set>

namespace shell {

struct ApplicationBuilder::Parts {
    std::vector<std::unique_ptr<Module>> extensions;
    CommandHandler command_handler;
    StartupHook startup_hook;
    std::vector<std::string> notifying_addresses;
};

ApplicationBuilder::ApplicationBuilder() : parts_(std::make_unique<Parts>()) {}
// The moves and the destructor are defaulted below the definition of Parts, because deleting one
// needs the complete type.
ApplicationBuilder::ApplicationBuilder(ApplicationBuilder&&) noexcept = default;
ApplicationBuilder& ApplicationBuilder::operator=(ApplicationBuilder&&) noexcept = default;
ApplicationBuilder::~ApplicationBuilder() = default;

ApplicationBuilder ApplicationBuilder::with_defaults() {
    return ApplicationBuilder();
}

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

ApplicationBuilder& ApplicationBuilder::allow_notifications_from(std::string address) {
    parts_->notifying_addresses.push_back(std::move(address));
    return *this;
}

Result<Application> ApplicationBuilder::build(ApplicationDescription description) && {
    // Impl keeps its windows in a map by label, so two with the same label could not both have a
    // place there.
    std::set<std::string> labels;
    for (const WindowSettings& window : description.windows) {
        if (!labels.insert(window.label).second) {
            return Error{"two windows are labelled `" + window.label + "`"};
        }
    }
    // The shell's modules go in first and each accepted extension joins the list, so a later one
    // is compared with both. Names must be unique because the command bridge picks a module by
    // name alone.
    auto modules = core_modules();
    for (auto& extension : parts_->extensions) {
        for (const auto& known : modules) {
            if (known->name() == extension->name()) {
                return Error{"a module named `" + std::string(extension->name()) +
                             "` is registered twice"};
            }
        }
        modules.push_back(std::move(extension));
    }
    // Unlike gtk_init, this returns false instead of ending the process, so the caller gets an
    // error. It comes after the checks above, which therefore report their errors even without a
    // display.
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* display = g_getenv("DISPLAY");
        // DISPLAY may be unset, and a std::string must not be made from null; the message then
        // ends after the colon.
        return Error{std::string("cannot open display: ") + (display ? display : "")};
    }

    // The new Impl has no `owner` yet, and until it has one tell_modules reaches no module.
    auto impl = std::make_unique<Application::Impl>();
    impl->description = std::move(description);
    impl->command_handler = std::move(parts_->command_handler);
    impl->startup_hook = std::move(parts_->startup_hook);
    impl->modules = std::move(modules);
    impl->notifying_addresses = std::move(parts_->notifying_addresses);
    return Application(std::move(impl));
}

} // namespace shell
