#pragma once
// The shape every core module's commands share: a command yields a value or an error text,
// and the module hands that to the page.

#include "shell/module.hpp"
#include "shell/result.hpp"

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string_view>

namespace shell {

using CommandResult = Result<nlohmann::json>;
using Command = std::function<CommandResult(ModuleCall&)>;
using CommandTable = std::map<std::string_view, Command, std::less<>>;

// Runs the named command and answers the call with its outcome; false for an unknown name.
inline bool run_command(const CommandTable& commands, ModuleCall& call) {
    auto found = commands.find(call.command);
    if (found == commands.end()) {
        return false;
    }
    CommandResult outcome = found->second(call);
    if (outcome) {
        call.resolver.resolve(std::move(outcome).value());
    } else {
        call.resolver.reject(outcome.error());
    }
    return true;
}

} // namespace shell
