#pragma once
// The link opener's scope: which addresses and paths may be opened, and with which program.

#include "path_variables.hpp"
#include "shell/access.hpp"
#include "shell/result.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace opener {

// "app" of an entry: absent (only the default handler), true (any program), false (none), or the
// one program it names.
struct AnyProgram {};
struct NoProgram {};
struct DefaultHandlerOnly {};
using AppCondition = std::variant<DefaultHandlerOnly, AnyProgram, NoProgram, std::string>;

struct UrlEntry {
    std::string pattern;
    AppCondition app;
};
// The pattern has its path variable already expanded.
struct PathEntry {
    std::string pattern;
    AppCondition app;
};
using Entry = std::variant<UrlEntry, PathEntry>;

struct OpenerScope {
    std::vector<Entry> allow;
    std::vector<Entry> deny;
};

shell::Result<Entry> parse_entry(const shell::access::ScopeEntry& entry,
                                 const PathVariables& variables);

// Per-command entries come before per-module ones in both lists.
shell::Result<OpenerScope> load_scope(const std::optional<shell::access::Scope>& command_scope,
                                      const std::optional<shell::access::Scope>& module_scope,
                                      const PathVariables& variables);

bool matches_url(const Entry& entry, std::string_view url, const std::optional<std::string>& with);
bool matches_path(const Entry& entry, std::string_view path,
                  const std::optional<std::string>& with);

shell::Result<void> check_url(const OpenerScope& scope, const std::string& url,
                              const std::optional<std::string>& with);
// `canonical` is what is compared; `as_called` is what the refusal names.
shell::Result<void> check_path(const OpenerScope& scope, std::string_view canonical,
                               const std::string& as_called,
                               const std::optional<std::string>& with);

} // namespace opener
