#pragma once
// The program's own command: `greet`.

#include <shell/command.hpp>

namespace assistant {

// Answers "greet"; leaves every other command to the shell's not-found answer.
bool greet_handler(shell::Invocation& call);

} // namespace assistant
