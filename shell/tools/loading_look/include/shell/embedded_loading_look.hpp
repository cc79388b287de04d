#pragma once
// The loading page's look, read from its stylesheet when the program was built
// (shell_loading_look).

#include "shell/loading_look.hpp"

namespace shell::embedded {

shell::LoadingLook loading_look();

} // namespace shell::embedded
