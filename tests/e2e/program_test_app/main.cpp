// The program's commands, access rules and link opener with built-in test pages, for what the
// real program cannot show: pages that test the bridge from the inside, and a description
// the navigation hook finds no main window in.
//   program_test_app no-main-window
//   program_test_app pages PAGE [START_URL [NO_ANSWER_SECONDS]]
//                                            the main window opens the built-in PAGE; with
//                                            START_URL the navigation hook sends it there; a
//                                            load without an answer fails after the seconds
//                                            given instead of the shell's minutes
#include "description/access_rules.hpp"
#include "greet.hpp"
#include "navigation_hook.hpp"
#include "test_program.hpp"

#include <chrono>
#include <cstdio>
#include <opener/link_opener.hpp>
#include <shell/application.hpp>
#include <shell/embedded_frontend.hpp>
#include <shell/page_api.hpp>
#include <string>

namespace {

shell::ApplicationDescription describe(std::string label, std::string page) {
    auto description = shell::test_program::describe(
        std::move(label), std::move(page),
        {std::string(shell::page_api_script()), opener::page_api_script()},
        shell::embedded::builtin_assets(), shell::embedded::default_window_icon());
    description.capabilities = {assistant::main_window_capability()};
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
        if (argc > 4) {
            description.no_answer_timeout = std::chrono::seconds(std::stoi(argv[4]));
        }
    } else {
        std::fprintf(stderr, "usage: program_test_app no-main-window | pages PAGE "
                             "[START_URL [NO_ANSWER_SECONDS]]\n");
        return 2;
    }
    auto builder = shell::ApplicationBuilder::with_defaults();
    builder.add_extension(opener::make_link_opener());
    builder.set_command_handler(assistant::greet_handler);
    if (!start_url.empty() || scenario == "no-main-window") {
        builder.set_startup_hook(assistant::NavigationHook(start_url));
    }
    return shell::test_program::run(std::move(builder), std::move(description));
}
