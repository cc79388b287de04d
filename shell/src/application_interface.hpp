#pragma once
// What the command bridge asks of the running application: the rules a call is judged by,
// who answers it, and the open windows. How the application keeps them stays its own.

#include "shell/access.hpp"
#include "shell/application.hpp"
#include "shell/command.hpp"
#include "shell/module.hpp"

#include <memory>
#include <string_view>
#include <vector>

namespace shell {

class GtkWebviewWindow;

class ApplicationInterface {
  public:
    virtual const access::AccessRules& access_rules() const = 0;
    // Hands a call of the program's own commands to the program; false when nothing answers it,
    // leaving its resolver untouched.
    virtual bool run_program_command(Invocation& invocation) = 0;
    virtual Module* module_named(std::string_view name) const = 0;
    // The handle modules receive; there once the loop runs, as every page call comes after.
    virtual Application& handle() = 0;
    virtual std::vector<std::shared_ptr<GtkWebviewWindow>> open_windows() const = 0;

  protected:
    ~ApplicationInterface() = default;
};

} // namespace shell
