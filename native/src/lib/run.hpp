#pragma once

namespace assistant {

// Start-up: environment, start-up URL, the application on the shell, then the event loop,
// which owns the process from there on. Never returns.
[[noreturn]] void run();

} // namespace assistant
