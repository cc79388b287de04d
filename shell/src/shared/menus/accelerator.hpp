#pragma once
// Keyboard shortcuts as pages write them, "Ctrl+Shift+Q" or "CmdOrCtrl+N": modifiers and one
// key joined by "+", modifiers in any order and case. Turned into the toolkit's accelerator
// text ("<Control><Shift>q"), which gtk_accelerator_parse reads.
//   modifiers: Ctrl/Control, Shift, Alt/Option, Super/Meta/Cmd/Command, and
//              CmdOrCtrl/CommandOrControl (the Control key here)
//   keys: letters, digits, F1-F24, Enter/Return, Tab, Space, Backspace, Delete/Del,
//         Escape/Esc, Insert, Home, End, PageUp, PageDown, Up, Down, Left, Right, Plus,
//         Minus and the punctuation keys themselves ("Ctrl+,", "Ctrl++")

#include "shell/result.hpp"

#include <string>
#include <string_view>

namespace shell {

Result<std::string> parse_accelerator(std::string_view text);

} // namespace shell
