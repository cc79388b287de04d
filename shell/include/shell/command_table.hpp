#pragma once
// The shape every core module's commands share: a command yields a value or an error text,
// and the module hands that to the page. A module's table is also the list of the commands
// it knows, which the access catalogue is built from.

#include "shell/module.hpp"
#include "shell/result.hpp"

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string_view>
#include <type_traits>
#include <vector>

namespace shell {

using CommandResult = Result<nlohmann::json>;
using Command = std::function<CommandResult(ModuleCall&)>;
// A command whose outcome comes after the call has returned: it keeps the resolver and
// answers through it when the work is done.
using LaterCommand = std::function<void(ModuleCall&, Resolver)>;

// One row of a module's table. A plain command is in the module's default set; on_request()
// leaves it for programs to grant by name; answered_later() runs one that answers when its
// work has finished; not_offered() says why the desktop cannot run it.
struct CommandEntry {
    template <typename Run>
    requires std::is_invocable_r_v<CommandResult, Run&, ModuleCall&> CommandEntry(Run run)
        : run(std::move(run)) {}

    Command run;            // empty when it answers later or is not offered
    LaterCommand run_later; // empty when it answers at once or is not offered
    bool in_default_set = true;
    std::string_view not_offered;

  private:
    CommandEntry() = default;
    friend CommandEntry answered_later(LaterCommand run);
    friend CommandEntry not_offered(std::string_view reason);
};

inline CommandEntry answered_later(LaterCommand run) {
    CommandEntry entry;
    entry.run_later = std::move(run);
    return entry;
}

inline CommandEntry on_request(CommandEntry entry) {
    entry.in_default_set = false;
    return entry;
}

inline CommandEntry not_offered(std::string_view reason) {
    CommandEntry entry;
    entry.in_default_set = false;
    entry.not_offered = reason;
    return entry;
}

using CommandTable = std::map<std::string_view, CommandEntry, std::less<>>;

// Runs the named command and answers the call with its outcome; false for an unknown name.
inline bool run_command(const CommandTable& commands, ModuleCall& call) {
    auto found = commands.find(call.command);
    if (found == commands.end()) {
        return false;
    }
    if (found->second.run_later) {
        found->second.run_later(call, std::move(call.resolver));
        return true;
    }
    if (!found->second.run) {
        call.resolver.reject("command " + call.command +
                             " is not offered here: " + std::string(found->second.not_offered));
        return true;
    }
    CommandResult outcome = found->second.run(call);
    if (outcome) {
        call.resolver.resolve(std::move(outcome).value());
    } else {
        call.resolver.reject(outcome.error());
    }
    return true;
}

inline std::vector<CommandSpec> command_specs(const CommandTable& commands) {
    std::vector<CommandSpec> specs;
    for (const auto& [name, entry] : commands) {
        specs.push_back({std::string(name), entry.in_default_set, std::string(entry.not_offered)});
    }
    return specs;
}

} // namespace shell
