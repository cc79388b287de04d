#include "shell/access.hpp"

#include <fnmatch.h>
#include <string>

namespace shell::access {

bool glob_match(std::string_view pattern, std::string_view text) {
    // Without FNM_PATHNAME a "*" also crosses "/", as address patterns need.
    return fnmatch(std::string(pattern).c_str(), std::string(text).c_str(), 0) == 0;
}

} // namespace shell::access
