#pragma once
// The variables the shell sets in its own environment, kept with what they were before, so
// that programs the application starts get the user's environment (shell/own_environment.hpp).

#include <string>

namespace shell {

// Sets the variable and notes its earlier state. Only while the process has no other thread,
// as setenv itself demands; what is noted is read, never changed, afterwards.
void set_own_variable(const std::string& name, const std::string& value);

} // namespace shell
