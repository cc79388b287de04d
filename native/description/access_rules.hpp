#pragma once
// Which module commands the program's pages may call; the shell builds the catalogue of every
// module's permissions from the modules themselves.

#include "shell/access.hpp"

namespace assistant {

// Window "main", the shell's own (local) pages only, the core and link-opener defaults.
shell::access::Capability main_window_capability();

} // namespace assistant
