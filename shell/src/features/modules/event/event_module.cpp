/*
 * Lets pages listen for events and send them, leaving the bookkeeping and delivery to the event
 * bus in the shared services. Each command checks its arguments first and reaches the bus only
 * once they are valid. The window hooks keep a `FileDrop` for windows configured to have one,
 * which sends its events over the same bus. When a document ends, the bus is told to forget its
 * web view.
 */
#include "modules/core_modules.hpp"
#include "modules/event/file_drop.hpp"
#include "shell/application.hpp"
#include "shell/arguments.hpp"
#include "shell/command_table.hpp"

#include <map>

namespace shell {

namespace {

// Turns the complaint of `check_event_name` into an error about the `event` argument, so the page
// learns which field was wrong.
Result<std::string> event_name(const Arguments& args) {
    auto name = args.text("event");
    if (!name) {
        return name;
    }
    if (auto checked = check_event_name(name.value()); !checked) {
        return args.invalid("event", checked.error());
    }
    return name;
}

// Pages may send any valid name except the shell's own.
Result<std::string> sendable_event_name(const Arguments& args) {
    // Only `emit` goes through this check. `listen` and `unlisten` call `event_name` directly, so
    // a page can still listen for the shell's events.
    auto name = event_name(args);
    if (name && name.value().starts_with(shell_event_prefix)) {
        return args.invalid("event", "events named \"" + std::string(shell_event_prefix) +
                                         "...\" come from the shell only");
    }
    return name;
}

Result<std::optional<std::string>> label_argument(const Arguments& args, std::string_view key) {
    auto label = args.optional_text(key);
    // Three questions in order: could the argument be read, was a label given, and is it empty. No
    // label is a valid answer; an empty one is an error and not a way to say "none".
    if (label && label.value() && label.value()->empty()) {
        return args.invalid(key, "a window or web view label cannot be empty");
    }
    return label;
}

class EventModule final : public Module {
  public:
    explicit EventModule(std::shared_ptr<CoreServices> services) : services_(std::move(services)) {}

    std::string_view name() const override { return "event"; }
    bool handle(ModuleCall& call) override { return run_command(commands_, call); }
    std::vector<CommandSpec> commands() const override { return command_specs(commands_); }

    void window_opened(Application& app, WebviewWindow& window) override {
        // The setting is looked up by label, so a window whose label is not among the described
        // ones gets no `FileDrop` here.
        for (const WindowSettings& settings : app.description().windows) {
            if (settings.label == window.label() && settings.drag_drop_enabled) {
                // If the label already has an entry, the assignment destroys the old `FileDrop`,
                // which disconnects its handlers.
                drops_[window.label()] = std::make_unique<FileDrop>(app, window, services_->events);
            }
        }
    }

    void window_closed(Application&, const std::string& label) override { drops_.erase(label); }

    void document_ended(Application&, const std::string& webview) override {
        services_->events.forget(webview);
    }

  private:
    // The page picks the handler id itself; the same number is the answer and is what `unlisten`
    // later asks for.
    CommandResult listen(ModuleCall& call) {
        const Arguments args(call.command, call.payload);
        auto event = event_name(args);
        if (!event) {
            return Error{event.error()};
        }
        auto target = label_argument(args, "target");
        if (!target) {
            return Error{target.error()};
        }
        auto id = args.whole_number("handler");
        if (!id) {
            return Error{id.error()};
        }
        if (auto added = services_->events.listen(
                call.caller, Listener{id.value(), event.value(), target.value()});
            !added) {
            return Error{added.error()};
        }
        return nlohmann::json(id.value());
    }

    CommandResult unlisten(ModuleCall& call) {
        const Arguments args(call.command, call.payload);
        auto event = event_name(args);
        if (!event) {
            return Error{event.error()};
        }
        auto id = args.whole_number("handler");
        if (!id) {
            return Error{id.error()};
        }
        services_->events.unlisten(call.caller, event.value(), id.value());
        return nlohmann::json(nullptr);
    }

    // Serves both `emit` and `emit_to`. With `addressed` the target must be present and not empty;
    // without it a "target" in the call is not looked at and `to` stays empty.
    CommandResult emit(ModuleCall& call, bool addressed) {
        const Arguments args(call.command, call.payload);
        std::optional<std::string> to;
        if (addressed) {
            auto target = args.text("target");
            if (!target) {
                return Error{target.error()};
            }
            if (target.value().empty()) {
                return args.invalid("target", "a window or web view label cannot be empty");
            }
            to = std::move(target).value();
        }
        auto event = sendable_event_name(args);
        if (!event) {
            return Error{event.error()};
        }
        auto payload = args.value("payload");
        if (!payload) {
            return Error{payload.error()};
        }
        services_->events.emit(call.app, event.value(), payload.value(), to);
        return nlohmann::json(nullptr);
    }

    // Declared before `drops_` and therefore destroyed after it: each `FileDrop` holds a plain
    // reference to the event bus in here.
    std::shared_ptr<CoreServices> services_;
    std::map<std::string, std::unique_ptr<FileDrop>, std::less<>> drops_; // by window label
    const CommandTable commands_ = {
        {"listen", [this](ModuleCall& call) { return listen(call); }},
        {"unlisten", [this](ModuleCall& call) { return unlisten(call); }},
        {"emit", [this](ModuleCall& call) { return emit(call, false); }},
        {"emit_to", [this](ModuleCall& call) { return emit(call, true); }},
    };
};

} // namespace

std::unique_ptr<Module> make_event_module(std::shared_ptr<CoreServices> services) {
    return std::make_unique<EventModule>(std::move(services));
}

} // namespace shell
