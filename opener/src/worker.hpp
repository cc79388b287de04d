#pragma once
// Runs a command's body on GLib's worker pool, so blocking work stays off the main thread.

#include "shell/command.hpp"

#include <functional>

namespace opener {

// The body answers through the resolver; an exception it lets out rejects the call with its
// text.
void run_on_worker(shell::Resolver resolver, std::function<void(shell::Resolver&)> body);

} // namespace opener
