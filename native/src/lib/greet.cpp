/*
 * Answers "greet" with a text built from its "name" argument.
 */
#include "greet.hpp"

#include <shell/arguments.hpp>

namespace assistant {

bool greet_handler(shell::Invocation& call) {
    if (call.command != "greet") {
        return false;
    }
    auto name = shell::Arguments(call.command, call.payload).text("name", "a borrowed string");
    if (!name) {
        call.resolver.reject(name.error());
        // True although the call failed: it is already answered, and false would pass it on as
        // unknown.
        return true;
    }
    call.resolver.resolve("Hello, " + name.value() + "! You've been greeted from C++!");
    return true;
}

} // namespace assistant
