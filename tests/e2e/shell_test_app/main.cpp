// A second program on the shell, with a description of its own, for what the real program
// cannot show: built-in pages that test the bridge from the inside, and broken descriptions.
//   shell_test_app no-main-window
//   shell_test_app pages PAGE [START_URL]   the main window opens the built-in PAGE; with
//                                          START_URL the navigation hook sends it there
//   shell_test_app options PAGE OPTION...   the same with window settings changed:
//                                          incognito, proxy=URL, fixed (neither maximizable
//                                          nor minimizable), child (a second window whose
//                                          parent is main)
#include "builtin_frontend.hpp"
#include "description/access_rules.hpp"
#include "greet.hpp"
#include "navigation_hook.hpp"

#include <cstdio>
#include <opener/link_opener.hpp>
#include <shell/application.hpp>
#include <shell/page_api.hpp>
#include <string>

namespace {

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
    description.page_api_scripts = {std::string(shell::page_api_script()), opener::pageApiScript()};
    description.assets = assistant::builtinAssets();
    description.default_window_icon = assistant::defaultWindowIcon();
    description.access_rules = assistant::buildAccessRules();
    return description;
}

} // namespace

int main(int argc, char** argv) {
    const std::string scenario = argc > 1 ? argv[1] : "";
    shell::ApplicationDescription description;
    std::string start_url;
    if (scenario == "no-main-window") {
        description = describe("other", "index.html");
        start_url = "index.html";
    } else if (scenario == "pages" && argc > 2) {
        description = describe("main", argv[2]);
        start_url = argc > 3 ? argv[3] : "";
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
        std::fprintf(stderr, "usage: shell_test_app no-main-window | pages PAGE [START_URL] | "
                             "options PAGE OPTION...\n");
        return 2;
    }
    auto builder = shell::ApplicationBuilder::with_defaults();
    builder.add_extension(opener::makeLinkOpener());
    builder.set_command_handler(assistant::greetHandler);
    if (!start_url.empty() || scenario == "no-main-window") {
        builder.set_startup_hook(assistant::NavigationHook(start_url));
    }
    auto app = std::move(builder).build(std::move(description));
    if (!app) {
        std::fprintf(stderr, "error while running shell application: %s\n", app.error().c_str());
        return 101;
    }
    app.value().run([](shell::Application&, const shell::RunEvent&) {});
}
