/*
 * Fills in a description with one window from the caller's page, scripts, assets and icon, then
 * builds and runs an application from it. A failed build is reported on standard error and becomes
 * the exit status.
 */
#include "test_program.hpp"

#include <cstdio>
#include <utility>

namespace shell::test_program {

ApplicationDescription describe(std::string label, std::string page,
                                std::vector<std::string> page_api_scripts,
                                std::shared_ptr<const AssetProvider> assets, RawIcon icon) {
    ApplicationDescription description;
    description.identity = {"shell-test-app", "0.1.0", "com.zelnorix.shelltest"};
    WindowSettings window;
    window.label = std::move(label);
    window.url = std::move(page);
    window.title = "Shell Test";
    window.width = 640;
    window.height = 480;
    description.windows = {window};
    description.global_page_api = true;
    // The 0.1.0 of the identity above, given here in parts. The two are written separately, so
    // they must be changed together.
    description.package = {"shell-test-app", {0, 1, 0, {}, {}}, "tests", "test", "shell-test-app"};
    description.page_api_scripts = std::move(page_api_scripts);
    description.assets = std::move(assets);
    description.default_window_icon = std::move(icon);
    return description;
}

int run(ApplicationBuilder builder, ApplicationDescription description) {
    auto app = std::move(builder).build(std::move(description));
    if (!app) {
        std::fprintf(stderr, "error while running shell application: %s\n", app.error().c_str());
        return fatal_exit_status;
    }
    // Nothing returns a status after this call, so it must not come back.
    app.value().run([](Application&, const RunEvent&) {});
}

} // namespace shell::test_program
