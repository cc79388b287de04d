/*
 * Prints a message by its explicit length, as a string_view need not end in a null, then exits.
 */
#include "fatal.hpp"

#include <cstdio>
#include <cstdlib>
#include <shell/application.hpp>

namespace assistant {

void fatal(std::string_view message) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
    std::exit(shell::fatal_exit_status);
}

} // namespace assistant
