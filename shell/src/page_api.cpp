#include "shell/page_api.hpp"

#include "shell_scripts.hpp"

namespace shell {

std::string_view page_api_script() {
    return scripts::page_api;
}

} // namespace shell
