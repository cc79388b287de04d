#pragma once
// What a built application holds while it runs.

#include "application_interface.hpp"
#include "shell/application.hpp"
#include "shell/gobject.hpp"
#include "web_context.hpp"
#include "webview_window.hpp"
#include "window_features.hpp"
#include "window_memory/window_memory.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>
#include <webkit2/webkit2.h>

namespace shell {

struct Application::Impl final : ApplicationInterface {
    ApplicationDescription description_;
    CommandHandler command_handler;
    StartupHook startup_hook;
    std::string startup_address;                   // what this start opens, as the program named it
    std::vector<std::unique_ptr<Module>> modules_; // the shell's own, then extensions
    access::AccessRules rules;
    std::string web_process_folder; // what every engine context loads into its web processes
    std::vector<std::string> notifying_addresses; // their origins may show notifications
    // Before the windows, whose web views they watch and which tell them of closing, and
    // after the modules they tell.
    WindowFeatures features{*this, notifying_addresses,
                            [this](const std::string& webview) { document_ended(webview); }};
    // Before the windows it follows: they tell it their last state as they go.
    std::unique_ptr<WindowMemory> window_memory;
    // Engine contexts by how they keep data: windows alike share one.
    std::map<ContextOptions, GRef<WebKitWebContext>> contexts;
    std::map<std::string, std::shared_ptr<GtkWebviewWindow>, std::less<>> windows;
    EventCallback callback;
    Application* owner = nullptr; // set when the loop starts; the handle modules receive

    // A `remembered` window starts as it was last left and is followed from then on.
    Result<void> create_window(const WindowSettings& described, bool remembered = false);
    // Makes a window with every window feature, but loads and shows nothing and tells no
    // module. A window with an `opener` shares its page process, as pages opened by pages must.
    std::shared_ptr<GtkWebviewWindow> add_window(const WindowSettings& settings,
                                                 WebKitWebView* opener);
    // Lets the modules set up for a window: before control returns to the loop, since from
    // then on its page can call them.
    void announce_window(GtkWebviewWindow& window);
    const ApplicationDescription& description() const override { return description_; }
    const access::AccessRules& access_rules() const override { return rules; }
    bool run_program_command(Invocation& invocation) override;
    const std::vector<std::unique_ptr<Module>>& modules() const override { return modules_; }
    Module* module_named(std::string_view name) const override;
    Application& running() override { return *owner; }
    GtkWebviewWindow* window_labelled(std::string_view label) const override;
    GtkWebviewWindow* window_showing(WebKitWebView* view) const override;
    std::shared_ptr<GtkWebviewWindow> open_pop_up(const WindowSettings& settings,
                                                  WebKitWebView* opener) override;
    std::shared_ptr<DesktopNotifier> notifier() override { return features.notifier(); }
    void emit(RunEventKind kind, std::string window = {}) override;
    // Ends what the loop ran, in order, once the loop is over.
    void shut_down();

  private:
    GRef<WebKitUserContentManager> make_content_manager() const;
    WebKitWebContext* context_for(const WindowSettings& settings);
    void forget_window(const std::string& label);
    void document_ended(const std::string& webview);
    // The window and document hooks of every module; none until the application has a handle.
    template <typename Tell> void tell_modules(const Tell& tell) {
        if (owner) {
            for (const auto& module : modules_) {
                tell(*module, *owner);
            }
        }
    }
};

} // namespace shell
