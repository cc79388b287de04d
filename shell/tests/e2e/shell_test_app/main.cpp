// A program on the shell alone, with built-in pages that exercise the core modules from
// the inside.
//   shell_test_app pages PAGE               the main window opens the built-in PAGE
//   shell_test_app options PAGE OPTION...   the same with window settings changed:
//                                          incognito, proxy=URL, fixed (neither maximizable
//                                          nor minimizable), child (a second window whose
//                                          parent is main)
#include <cstdio>
#include <shell/access.hpp>
#include <shell/application.hpp>
#include <shell/embedded_frontend.hpp>
#include <shell/page_api.hpp>
#include <string>

namespace {

// Window "main", its own pages only: every core module's defaults.
shell::access::Capability main_window() {
    return {"main-window", {"main"}, {}, shell::access::LocalOrigin{}, {"core:default"}};
}

shell::ApplicationDescription describe(std::string label, std::string page) {
    shell::ApplicationDescription description;
    description.identity = {"shell-test-app", "0.1.0", "com.zelnorix.shelltest"};
    shell::WindowSettings window;
    window.label = std::move(label);
    window.url = std::move(page);
    window.title = "Shell Test";
    window.width = 640;
    window.height = 480;
    description.windows = {window};
    description.global_page_api = true;
    description.package = {"shell-test-app", {0, 1, 0, {}, {}}, "tests", "test", "shell-test-app"};
    description.page_api_scripts = {std::string(shell::page_api_script())};
    description.assets = shell::embedded::builtin_assets();
    description.default_window_icon = shell::embedded::default_window_icon();
    description.capabilities = {main_window()};
    return description;
}

} // namespace

int main(int argc, char** argv) {
    const std::string scenario = argc > 1 ? argv[1] : "";
    shell::ApplicationDescription description;
    if (scenario == "pages" && argc > 2) {
        description = describe("main", argv[2]);
    } else if (scenario == "options" && argc > 2) {
        description = describe("main", argv[2]);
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
            }
        }
    } else {
        std::fprintf(stderr, "usage: shell_test_app pages PAGE | options PAGE OPTION...\n");
        return 2;
    }
    auto app = shell::ApplicationBuilder::with_defaults().build(std::move(description));
    if (!app) {
        std::fprintf(stderr, "error while running shell application: %s\n", app.error().c_str());
        return 101;
    }
    app.value().run([](shell::Application&, const shell::RunEvent&) {});
}
