// A program on the shell alone, with built-in pages that exercise the core modules from
// the inside.
//   shell_test_app pages PAGE               the main window opens the built-in PAGE
//   shell_test_app options PAGE OPTION...   the same with window settings changed:
//                                          incognito, proxy=URL, fixed (neither maximizable
//                                          nor minimizable), child (a second window whose
//                                          parent is main), remote=PATTERN (remote pages
//                                          of window main at addresses matching PATTERN
//                                          get the app module's defaults), console (what
//                                          pages write to their console, their scripts'
//                                          errors among it, goes to standard error)
// Pages of any window may call its own commands (test_commands.hpp).
#include "test_commands.hpp"
#include "test_program.hpp"

#include <cstdio>
#include <memory>
#include <shell/access.hpp>
#include <shell/application.hpp>
#include <shell/embedded_frontend.hpp>
#include <shell/module.hpp>
#include <shell/page_api.hpp>
#include <string>
#include <utility>
#include <vector>
#include <webkit2/webkit2.h>

namespace {

// Window "main", its own pages only: every core module's defaults, and the window, web-view
// and app commands a program grants by name (one the desktop cannot offer among them).
shell::access::Capability main_window() {
    std::vector<std::string> permissions = {"core:default"};
    const std::pair<const char*, std::vector<const char*>> by_name[] = {
        {"core:window",
         {"center",
          "close",
          "create",
          "destroy",
          "hide",
          "maximize",
          "minimize",
          "request-user-attention",
          "set-always-on-bottom",
          "set-always-on-top",
          "set-background-color",
          "set-badge-count",
          "set-closable",
          "set-cursor-position",
          "set-decorations",
          "set-enabled",
          "set-focus",
          "set-focusable",
          "set-fullscreen",
          "set-icon",
          "set-ignore-cursor-events",
          "set-max-size",
          "set-maximizable",
          "set-min-size",
          "set-minimizable",
          "set-position",
          "set-resizable",
          "set-size",
          "set-size-constraints",
          "set-skip-taskbar",
          "set-title",
          "set-visible-on-all-workspaces",
          "show",
          "start-dragging",
          "start-resize-dragging",
          "toggle-maximize",
          "unmaximize",
          "unminimize"}},
        {"core:webview",
         {"clear-all-browsing-data", "create-webview-window", "print",
          "set-webview-background-color", "set-webview-focus", "set-webview-zoom", "webview-hide",
          "webview-show"}},
        {"core:app", {"app-hide", "app-show", "default-window-icon", "set-app-theme"}},
    };
    for (const auto& [module, commands] : by_name) {
        for (const char* command : commands) {
            permissions.push_back(std::string(module) + ":allow-" + command);
        }
    }
    return {"main-window", {"main"}, {}, shell::access::LocalOrigin{}, std::move(permissions)};
}

// A window pages may make, labelled "granted": the core modules' defaults, nothing by name.
shell::access::Capability granted_window() {
    return {"granted-window", {"granted"}, {}, shell::access::LocalOrigin{}, {"core:default"}};
}

// Lets the engine write the console of every window's pages, pop-ups' included, where the
// program's own messages go.
class PageConsole final : public shell::Module {
  public:
    std::string_view name() const override { return "console"; }
    std::vector<shell::CommandSpec> commands() const override { return {}; }
    bool handle(shell::ModuleCall&) override { return false; }
    void window_opened(shell::Application&, shell::WebviewWindow& window) override {
        webkit_settings_set_enable_write_console_messages_to_stdout(
            webkit_web_view_get_settings(window.web_view()), TRUE);
    }
};

shell::ApplicationDescription describe(std::string page) {
    auto description = shell::test_program::describe(
        "main", std::move(page), {std::string(shell::page_api_script())},
        shell::embedded::builtin_assets(), shell::embedded::default_window_icon());
    description.capabilities = {main_window(), granted_window()};
    return description;
}

} // namespace

int main(int argc, char** argv) {
    const std::string scenario = argc > 1 ? argv[1] : "";
    shell::ApplicationDescription description;
    bool console = false;
    if (scenario == "pages" && argc > 2) {
        description = describe(argv[2]);
    } else if (scenario == "options" && argc > 2) {
        description = describe(argv[2]);
        shell::WindowSettings& main_window = description.windows.front();
        for (int i = 3; i < argc; ++i) {
            const std::string option = argv[i];
            if (option == "incognito") {
                main_window.incognito = true;
            } else if (option.starts_with("proxy=")) {
                main_window.proxy_url = option.substr(6);
            } else if (option == "fixed") {
                main_window.maximizable = false;
                main_window.minimizable = false;
            } else if (option == "child") {
                shell::WindowSettings child = main_window;
                child.label = "child";
                child.title = "Shell Test Child";
                child.parent = "main";
                description.windows.push_back(child);
            } else if (option.starts_with("remote=")) {
                description.capabilities.push_back({"remote-page",
                                                    {"main"},
                                                    {},
                                                    shell::access::RemoteOrigin{{option.substr(7)}},
                                                    {"core:app:default"}});
            } else if (option == "console") {
                console = true;
            }
        }
    } else {
        std::fprintf(stderr, "usage: shell_test_app pages PAGE | options PAGE OPTION...\n");
        return 2;
    }
    auto builder = shell::ApplicationBuilder::with_defaults();
    builder.set_command_handler(shell_test_app::handle_test_command);
    if (console) {
        builder.add_extension(std::make_unique<PageConsole>());
    }
    return shell::test_program::run(std::move(builder), std::move(description));
}
