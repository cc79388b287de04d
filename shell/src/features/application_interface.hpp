#pragma once
// What window features (the command bridge, pop-ups, downloads, site permissions, ...) may
// ask of the running application. How the application keeps it all stays its own.

#include "shell/access.hpp"
#include "shell/application.hpp"
#include "shell/command.hpp"
#include "shell/module.hpp"

#include <memory>
#include <string_view>
#include <vector>
#include <webkit2/webkit2.h>

namespace shell {

class DesktopNotifier;
class GtkWebviewWindow;

class ApplicationInterface {
  public:
    virtual const ApplicationDescription& description() const = 0;
    virtual const access::AccessRules& access_rules() const = 0;
    // Hands a call of the program's own commands to the program; false when nothing answers it,
    // leaving its resolver untouched.
    virtual bool run_program_command(Invocation& invocation) = 0;
    // The shell's own modules, then the program's extensions.
    virtual const std::vector<std::unique_ptr<Module>>& modules() const = 0;
    virtual Module* module_named(std::string_view name) const = 0;
    // What modules are handed; there once the loop runs, as every page call comes after.
    virtual Application& running() = 0;
    // The open window of that label, or of that web view; nullptr when none is.
    virtual GtkWebviewWindow* window_labelled(std::string_view label) const = 0;
    virtual GtkWebviewWindow* window_showing(WebKitWebView* view) const = 0;
    // Makes a window for a page to open, sharing `opener`'s page process, with every window
    // feature, and lets the modules set up for it; it loads and shows nothing yet.
    virtual std::shared_ptr<GtkWebviewWindow> open_pop_up(const WindowSettings& settings,
                                                          WebKitWebView* opener) = 0;
    // The one client of the desktop's notifications, for pages and downloads alike.
    virtual std::shared_ptr<DesktopNotifier> notifier() = 0;
    virtual void emit(RunEventKind kind, std::string window = {}) = 0;

  protected:
    ~ApplicationInterface() = default;
};

} // namespace shell
