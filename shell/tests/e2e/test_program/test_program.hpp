#pragma once
// What every test program on the shell shares: a description whose one window shows a
// built-in test page, and running it or saying why it cannot start.

#include <memory>
#include <shell/application.hpp>
#include <shell/description.hpp>
#include <string>
#include <vector>

namespace shell::test_program {

// Window LABEL (640 × 480, "Shell Test") showing the built-in PAGE, with the page API
// everywhere and the given page scripts, built-in content and window icon.
ApplicationDescription describe(std::string label, std::string page,
                                std::vector<std::string> page_api_scripts,
                                std::shared_ptr<const AssetProvider> assets, RawIcon icon);

// Builds and runs the application. Returns only when it cannot start: the exit status then.
int run(ApplicationBuilder builder, ApplicationDescription description);

} // namespace shell::test_program
