#include "modules/core_modules.hpp"

namespace shell {

std::vector<std::unique_ptr<Module>> core_modules() {
    std::vector<std::unique_ptr<Module>> modules;
    modules.push_back(make_app_module());
    return modules;
}

} // namespace shell
