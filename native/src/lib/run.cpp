#include "run.hpp"

#include "application_description.hpp"
#include "fatal.hpp"
#include "greet.hpp"
#include "named_thread.hpp"
#include "navigation_hook.hpp"
#include "negotiate_origins.hpp"
#include "startup_url.hpp"

#include <cstdio>
#include <envfile/envfile.hpp>
#include <glib.h>
#include <opener/link_opener.hpp>
#include <shell/application.hpp>

namespace assistant {

namespace {
constexpr std::size_t description_stack_size = 8 * 1024 * 1024;
constexpr const char* description_thread_name = "create-context";
} // namespace

void run() {
    // Only here, while no other thread exists, does the program change its environment.
    (void)envfile::load_nearest();
    std::string startup_url = resolve_startup_url();
    if (auto refusal = startup_url_refusal(startup_url)) {
        fatal("refusing the start-up address in STARTUP_URL: " + *refusal);
    }

    auto builder = shell::ApplicationBuilder::with_defaults();
    builder.add_extension(opener::make_link_opener());
    builder.set_command_handler(greet_handler);
    builder.allow_notifications_from(startup_url);
    builder.set_startup_address(startup_url);
    const char* named = g_getenv(negotiate_origins_variable);
    auto negotiate = negotiate_origins(startup_url, named ? std::optional<std::string_view>(named)
                                                          : std::nullopt);
    for (const std::string& entry : negotiate.refused) {
        std::fprintf(stderr, "ignoring \"%s\" in %s: it is not an http or https address\n",
                     entry.c_str(), negotiate_origins_variable);
    }
    builder.trust_for_negotiate(negotiate.addresses);
    builder.set_startup_hook(NavigationHook(std::move(startup_url)));

    auto created = run_on_thread<shell::ApplicationDescription>(
        description_thread_name, description_stack_size, build_application_description);
    if (!created) {
        fatal("unable to create thread with 8MiB stack: " + created.error());
    }
    if (!created.value().value) {
        std::fprintf(stderr, "thread '%s' failed: %s\n", description_thread_name,
                     created.value().failure.c_str());
        fatal("failed to create the generated application context: `Context` panicked during "
              "creation");
    }

    auto app = std::move(builder).build(std::move(*created.value().value));
    if (!app) {
        fatal("error while running shell application: " + app.error());
    }
    app.value().run([](shell::Application&, const shell::RunEvent&) {});
}

} // namespace assistant
