#pragma once

#include <shell/description.hpp>

namespace assistant {

// The compiled-in description of the program. Throws only if the package version does not
// parse, which the fixed text never fails to do.
shell::ApplicationDescription build_application_description();

} // namespace assistant
