#pragma once
// Lexical operations on POSIX paths: nothing here looks at the file system.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell::paths {

bool is_absolute(std::string_view path);

// Folds repeated separators, "." and "..": "/a//b/../c/" gives "/a/c", "../a/./b" gives "../a/b".
// ".." above the root stays at the root; an empty result is ".". No trailing separator except
// for the root itself.
std::string normalize(std::string_view path);

// The parts joined with separators, then normalized. Later absolute parts do not restart the
// path (that is what resolve is for); empty parts are skipped.
std::string join(const std::vector<std::string>& parts);

// The parts taken in turn from `base` (an absolute directory): a relative part goes below what
// came before, an absolute one starts again. Always absolute and normalized.
std::string resolve(const std::vector<std::string>& parts, std::string_view base);

// The path without its last component: "/a/b/" gives "/a", "a" gives ".", "/" stays "/".
std::string dirname(std::string_view path);

// The last component, trailing separators ignored; empty for "" and "/". With `extension`
// ("txt" or ".txt") the name loses it when it is the name's extension and something is left.
std::string basename(std::string_view path, std::optional<std::string_view> extension = {});

// What follows the last dot of the last component, without the dot; empty when there is no
// dot, the dot ends the name, or it only starts a hidden name (".profile").
std::string extname(std::string_view path);

} // namespace shell::paths
