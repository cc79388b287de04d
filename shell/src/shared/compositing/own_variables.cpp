/*
 * Sets environment variables for this process while noting what each was before, and uses those
 * notes to turn an environment list back into the one from before. Both functions share one list,
 * created on first use.
 */
#include "compositing/own_variables.hpp"

#include "shell/own_environment.hpp"

#include <algorithm>
#include <glib.h>
#include <optional>
#include <string_view>
#include <utility>

namespace shell {

namespace {

struct OwnVariable {
    std::string name;
    std::optional<std::string> earlier; // nothing: it was unset
};

std::vector<OwnVariable>& own_variables() {
    static std::vector<OwnVariable> variables;
    return variables;
}

} // namespace

void set_own_variable(const std::string& name, const std::string& value) {
    auto& variables = own_variables();
    const bool noted = std::any_of(variables.begin(), variables.end(),
                                   [&](const OwnVariable& v) { return v.name == name; });
    // Only the first call notes the earlier state: a second one would find the shell's own value
    // and take it for the user's.
    if (!noted) {
        const char* earlier = g_getenv(name.c_str());
        variables.push_back({name, earlier ? std::optional<std::string>(earlier) : std::nullopt});
    }
    g_setenv(name.c_str(), value.c_str(), TRUE);
}

std::vector<std::string> without_own_variables(std::vector<std::string> environment) {
    for (const OwnVariable& variable : own_variables()) {
        // The "=" keeps a variable NAME from also removing NAME_LONGER=1.
        const std::string prefix = variable.name + "=";
        std::erase_if(environment,
                      [&](const std::string& item) { return item.starts_with(prefix); });
        // A variable that was unset before is only removed; one that was set, even to nothing,
        // gets its old value back.
        if (variable.earlier) {
            environment.push_back(prefix + *variable.earlier);
        }
    }
    return environment;
}

} // namespace shell
