#pragma once
// The running application: its windows, and the event loop that owns the main thread.

#include "shell/command.hpp"
#include "shell/description.hpp"
#include "shell/module.hpp"
#include "shell/result.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;

namespace shell {

// The status a process ends with when it cannot go on: a failed set-up, a failed start-up.
inline constexpr int fatal_exit_status = 101;

class Application;

enum class RunEventKind { Ready, WindowCreated, WindowDestroyed, ExitRequested, Exit };
struct RunEvent {
    RunEventKind kind;
    std::string window; // label, for window events
};
using EventCallback = std::function<void(Application&, const RunEvent&)>;

// Runs once when the loop becomes ready, after the start-up windows exist.
using StartupHook = std::function<Result<void>(Application&)>;

// The script worlds of a page's top document: the page's own, and the shell's, which shares
// the document but none of the page's script globals.
enum class ScriptWorld { Page, Shell };

// How long a script given before a window's first page has loaded is kept: until that page
// has loaded, or only until its document exists (its load committed), which is enough for a
// script that sends the window elsewhere and spares it loading the rest of the page.
enum class HeldUntil { Loaded, Committed };

// A window made together with its one web view.
class WebviewWindow {
  public:
    virtual ~WebviewWindow() = default;
    virtual const std::string& label() const = 0;
    // Runs a script in the page's top document: the one way script gets into a page. Scripts
    // given before the first page has loaded are kept, and run in order when `until` says;
    // callable from any thread.
    virtual Result<void> eval(std::string script, ScriptWorld world, HeldUntil until) = 0;
    Result<void> eval(std::string script, ScriptWorld world) {
        return eval(std::move(script), world, HeldUntil::Loaded);
    }
    Result<void> eval(std::string script) { return eval(std::move(script), ScriptWorld::Page); }
    virtual GtkWindow* gtk_window() const = 0;
    virtual WebKitWebView* web_view() const = 0;
};

class ApplicationBuilder {
  public:
    ApplicationBuilder();
    ApplicationBuilder(ApplicationBuilder&&) noexcept;
    ApplicationBuilder& operator=(ApplicationBuilder&&) noexcept;
    ~ApplicationBuilder();

    // Also settles how the engine composites pages (software where the desktop has no
    // hardware GL), so call it early, before the process starts a thread of its own.
    static ApplicationBuilder with_defaults();

    ApplicationBuilder& add_extension(std::unique_ptr<Module> extension);
    ApplicationBuilder& set_command_handler(CommandHandler handler);
    ApplicationBuilder& set_startup_hook(StartupHook hook);
    // Pages of this address's origin may show desktop notifications, as built-in pages may;
    // pages of any other origin may not.
    ApplicationBuilder& allow_notifications_from(std::string address);

    // The address this start opens (a start-up page of the program's choosing). When the
    // program already runs, a start for another address says so on standard error: the
    // running program was brought forward and keeps its own address.
    ApplicationBuilder& set_startup_address(std::string address);

    // Only pages of these addresses' origins (shell/negotiate_trust.hpp) get the user's
    // Kerberos ticket when their server asks for it (HTTP Negotiate); none when this is never
    // called. Addresses that are not http or https are left out. Like with_defaults(), only
    // before the process starts a thread of its own.
    ApplicationBuilder& trust_for_negotiate(const std::vector<std::string>& addresses);

    // The registered modules' catalogue with the capabilities resolved against it, as build()
    // hands it to the command bridge.
    Result<access::AccessRules>
    access_rules(const std::vector<access::Capability>& capabilities) const;
    // The keys ("plugin:window|title") of every command the registered modules answer.
    std::vector<std::string> answered_commands() const;

    // Makes the application real: toolkit, engine context, private scheme, bridge.
    Result<Application> build(ApplicationDescription description) &&;

    struct Parts;

  private:
    std::unique_ptr<Parts> parts_;
};

class Application {
  public:
    struct Impl;
    explicit Application(std::unique_ptr<Impl> impl);
    Application(Application&&) noexcept;
    Application& operator=(Application&&) noexcept;
    ~Application();

    // Runs the event loop; ends the process with the loop's exit code when it finishes.
    [[noreturn]] void run(EventCallback callback);

    WebviewWindow* webview_window(std::string_view label) const;
    std::vector<WebviewWindow*> webview_windows() const;
    // Makes a window with its web view as the description's windows are made and starts
    // loading its first page; an error when the label is taken or the parent is missing.
    Result<void> create_window(const WindowSettings& settings);
    const ApplicationDescription& description() const;

  private:
    std::unique_ptr<Impl> impl_;
};

} // namespace shell
