#pragma once
// The access catalogue, built from what the registered modules say of their commands.

#include "shell/access.hpp"
#include "shell/module.hpp"

#include <memory>
#include <vector>

namespace shell {

// "core:NAME" for each of the shell's own modules, NAME for each extension: an allow- and a
// deny- permission per command, a default set of those the module marks, the module's own
// further permissions; and "core", the set of every core module's default set.
access::Catalogue module_catalogue(const std::vector<std::unique_ptr<Module>>& core,
                                   const std::vector<std::unique_ptr<Module>>& extensions);

} // namespace shell
