#pragma once
// Which module commands the program's pages may call: the catalogue of every module's
// permissions, and the one capability the program grants.

#include "shell/access.hpp"

namespace assistant {

// Every module pages can reach, with an allow and a deny permission per command and a
// default set holding what the program grants of it.
shell::access::Catalogue buildAccessCatalogue();

// Window "main", the shell's own (local) pages only, the core and link-opener defaults.
shell::access::Capability mainWindowCapability();

// The catalogue with the capability resolved against it.
shell::access::AccessRules buildAccessRules();

} // namespace assistant
