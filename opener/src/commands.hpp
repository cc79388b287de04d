#pragma once
// The link opener's commands, as a module's table. Their work blocks (launching, bus calls),
// so each runs on a worker thread with copies of what it needs of the call; that work is
// free of the shell's application object, so it can be run and tested on its own.

#include "launch.hpp"
#include "shell/access.hpp"
#include "shell/command_table.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

// Every command the extension knows, with its default set; each answers from a worker.
const shell::CommandTable& opener_commands();

// Runs a command's work to its outcome on this thread, as its entry does on the worker.
// Blocks: not for the main thread.
shell::CommandResult run_command(std::string_view command, const shell::Payload& payload,
                                 const CommandContext& context);

// Takes a known command off the main thread and answers it from there; returns false, leaving
// the resolver untouched, for any other command.
bool dispatch(const std::string& command, shell::Payload payload, CommandContext context,
              shell::Resolver& resolver);

} // namespace opener
