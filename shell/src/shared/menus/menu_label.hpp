#pragma once
// Entry texts as pages write them mark their mnemonic with "&" ("&File": Alt+F opens it) and
// write a plain ampersand as "&&". The toolkit and the desktop's menu protocol both mark it
// with "_" and want a plain underscore doubled.

#include <string>
#include <string_view>

namespace shell {

// "&Save && Quit_now" -> "_Save & Quit__now". Only the first mark counts; a later lone "&"
// and a trailing one stay as they are.
std::string underscore_mnemonic(std::string_view text);

} // namespace shell
