#include "shell/page_api.hpp"

#include "page_api_script.hpp"

namespace shell {

std::string_view page_api_script() {
    return scripts::page_api;
}

} // namespace shell
