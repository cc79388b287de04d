#pragma once
// Where printing to a file offers to put the file: the user's documents folder, or, where the
// desktop names none, ~/Documents when it exists and else the home folder; never the working
// folder the program happened to be started in.

#include <string>
#include <webkit2/webkit2.h>

namespace shell {

std::string print_folder();

// Gives a print operation that folder for its "Print to File" printer.
void offer_print_folder(WebKitPrintOperation* operation);

} // namespace shell
