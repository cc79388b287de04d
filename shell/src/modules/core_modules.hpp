#pragma once
// The shell's own modules, answering "plugin:NAME|COMMAND" for the core:NAME rules.

#include "shell/module.hpp"

#include <memory>
#include <vector>

namespace shell {

std::vector<std::unique_ptr<Module>> core_modules();

std::unique_ptr<Module> make_app_module();

} // namespace shell
