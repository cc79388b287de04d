/*
 * Reads the page's options, checks the wanted address against the calling page's own, and only
 * then hands the settings to the application. The first failure ends the call with its error,
 * before a window is made.
 */
#include "window_control/window_creation.hpp"

#include "assets/builtin_address.hpp"
#include "shell/application.hpp"
#include "window_control/window_options.hpp"

namespace shell {

CommandResult create_window(ModuleCall& call) {
    auto settings = read_window_options(call.command, call.payload);
    if (!settings) {
        return Error{settings.error()};
    }
    auto address = address_a_page_may_open(call.caller.url, settings.value().url);
    if (!address) {
        return Arguments(call.command, call.payload).invalid("options", address.error());
    }
    settings.value().url = std::move(address).value();
    if (auto created = call.app.create_window(settings.value()); !created) {
        return Error{created.error()};
    }
    return nlohmann::json(nullptr);
}

} // namespace shell
