#pragma once
// What a built application holds while it runs.

#include "application_interface.hpp"
#include "desktop/notifications.hpp"
#include "document_watch.hpp"
#include "permissions/site_permissions.hpp"
#include "pop_up_rule.hpp"
#include "shell/application.hpp"
#include "shell/gobject.hpp"
#include "web_context.hpp"
#include "webview_window.hpp"
#include "window_memory/window_memory.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>
#include <webkit2/webkit2.h>

namespace shell {

struct Application::Impl final : ApplicationInterface {
    ApplicationDescription description;
    CommandHandler command_handler;
    StartupHook startup_hook;
    std::string start_up_address;                 // what this start opens, as the program named it
    std::vector<std::unique_ptr<Module>> modules; // the shell's own, then extensions
    access::AccessRules rules;
    std::string web_process_folder; // what every engine context loads into its web processes
    // Before the windows, whose web views it watches, and after the modules it tells.
    DocumentWatch documents{[this](const std::string& webview) { document_ended(webview); }};
    // Before the windows it follows: they tell it their last state as they go.
    std::unique_ptr<WindowMemory> window_memory;
    // Engine contexts by how they keep data: windows alike share one.
    std::map<ContextOptions, GRef<WebKitWebContext>> contexts;
    PopUpRule pop_ups; // of every window's pages; outlives the windows, which tell it of closing
    std::map<std::string, std::shared_ptr<GtkWebviewWindow>, std::less<>> windows;
    EventCallback callback;
    Application* owner = nullptr; // set when the loop starts; the handle modules receive
    std::vector<std::string> notifying_addresses;      // their origins may show notifications
    std::shared_ptr<DesktopNotifier> notifier;         // of pages and downloads alike
    std::shared_ptr<SitePermissions> site_permissions; // made with the first window

    // A `remembered` window starts as it was last left and is followed from then on.
    Result<void> create_window(const WindowSettings& described, bool remembered = false);
    // Makes a window with its bridge, but loads and shows nothing and tells no module. A
    // window with an `opener` shares its page process, as pages opened by pages must.
    std::shared_ptr<GtkWebviewWindow> add_window(const WindowSettings& settings,
                                                 WebKitWebView* opener);
    // Lets the modules set up for a window: before control returns to the loop, since from
    // then on its page can call them.
    void announce_window(GtkWebviewWindow& window);
    const access::AccessRules& access_rules() const override { return rules; }
    bool run_program_command(Invocation& invocation) override;
    Module* module_named(std::string_view name) const override;
    Application& handle() override { return *owner; }
    std::vector<std::shared_ptr<GtkWebviewWindow>> open_windows() const override;
    void emit(RunEventKind kind, std::string window = {});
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
            for (const auto& module : modules) {
                tell(*module, *owner);
            }
        }
    }
};

} // namespace shell
