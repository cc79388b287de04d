#pragma once
// The link opener's commands, free of the shell's application object so they can be run and
// tested on their own.

#include "launch.hpp"
#include "shell/access.hpp"
#include "shell/command.hpp"
#include "shell/module.hpp"
#include "shell/result.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace opener {

using Opener = std::function<shell::Result<void>(const std::string& address,
                                                 const std::optional<std::string>& with)>;

// What a command needs of the call beyond its payload; copied, so it can travel to a worker.
struct CommandContext {
    std::optional<shell::access::Scope> command_scope;
    std::optional<shell::access::Scope> module_scope;
    std::string app_identifier;
    Opener open = open_with_desktop;
};

// Every command the extension knows, with whether its default set grants it.
const std::vector<shell::CommandSpec>& opener_commands();
bool is_opener_command(std::string_view command);

// Runs a command to its reply value. Blocks (launching, bus calls): not for the main thread.
shell::Result<nlohmann::json> run_command(std::string_view command, const shell::Payload& payload,
                                          const CommandContext& context);

// Takes a known command off the main thread and answers it from there; returns false, leaving
// the resolver untouched, for any other command.
bool dispatch(const std::string& command, shell::Payload payload, CommandContext context,
              shell::Resolver& resolver);

} // namespace opener
