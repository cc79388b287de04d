#pragma once
// The languages the engine's spell checker checks in: those of the user's locale.

#include <string>
#include <vector>

namespace shell {

// From the locale's names as GLib lists them (g_get_language_names(): "de_AT.UTF-8",
// "de_AT", "de", ..., "C"), the dictionary names the desktop's spell checker knows
// ("de_AT"), each once and in order. A bare language ("fr") stays only where no form of it
// with a country came before. A locale that names no language (C, POSIX) gets American
// English, the language the program speaks.
std::vector<std::string> spelling_languages(const char* const* locale_names);

} // namespace shell
