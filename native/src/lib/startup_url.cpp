#include "startup_url.hpp"

#include <cstdlib>
#include <glib.h>

namespace assistant {

std::string resolveStartupUrl() {
    const char* value = std::getenv("STARTUP_URL");
    if (value == nullptr || !g_utf8_validate(value, -1, nullptr)) {
        return std::string(default_startup_url);
    }
    return value;
}

} // namespace assistant
