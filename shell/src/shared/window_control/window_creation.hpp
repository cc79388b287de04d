#pragma once
// Windows that pages make: {options: {label, url, title, width, height, ...}}, the keys of
// the description's window settings. The window is made as the description's windows are,
// and its pages get what the access rules grant its label and address, never the rights of
// the page that asked for it. Answers null once the window exists.

#include "shell/command_table.hpp"

namespace shell {

CommandResult create_window(ModuleCall& call);

} // namespace shell
