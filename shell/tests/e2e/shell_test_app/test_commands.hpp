#pragma once
// The shell test program's own commands, for what only a command of a program can show.

#include <shell/command.hpp>

namespace shell_test_app {

// `sha256`: the SHA-256 of a raw-bytes payload, as lower-case hexadecimal text.
// `echo`: the payload as it came, raw bytes as raw bytes.
bool handle_test_command(shell::Invocation& invocation);

} // namespace shell_test_app
