/*
 * Decides whether an address or path may be opened, and with which program. load_scope() turns raw
 * JSON entries into typed ones through parse_entry(), expanding path variables as it goes, and
 * check_url() and check_path() judge requests against the result. A matching deny entry wins over
 * any allow entry, and a request that matches nothing is refused.
 */
#include "scope.hpp"

namespace opener {

namespace {
using shell::access::ScopeEntry;

// An empty result means a malformed "app", such as a number or null. A missing key is valid and
// gives the default-handler condition.
std::optional<AppCondition> parse_app(const ScopeEntry& entry) {
    auto app = entry.find("app");
    if (app == entry.end()) {
        return AppCondition{DefaultHandlerOnly{}};
    }
    if (app->is_boolean()) {
        return app->get<bool>() ? AppCondition{AnyProgram{}} : AppCondition{NoProgram{}};
    }
    if (app->is_string()) {
        return AppCondition{app->get<std::string>()};
    }
    return std::nullopt;
}

// The pointer leads into the entry's own string, so it holds only while the entry lives unchanged.
// Null covers both a missing key and a value that is not text.
const std::string* pattern_of(const ScopeEntry& entry, const char* key) {
    auto found = entry.find(key);
    return found != entry.end() && found->is_string() ? found->get_ptr<const std::string*>()
                                                      : nullptr;
}

// A named program is compared as exact text: "viewer" accepts neither "/usr/bin/viewer" nor a
// request that names no program. AnyProgram also accepts the default handler, while NoProgram
// makes the entry match nothing.
bool app_allows(const AppCondition& app, const std::optional<std::string>& with) {
    if (std::holds_alternative<DefaultHandlerOnly>(app)) {
        return !with.has_value();
    }
    if (std::holds_alternative<AnyProgram>(app)) {
        return true;
    }
    if (std::holds_alternative<NoProgram>(app)) {
        return false;
    }
    return with.has_value() && *with == std::get<std::string>(app);
}

// An entry of the other kind yields null from get_if, so a URL pattern is never tried on a path or
// the reverse.
template <typename Kind>
bool matches(const Entry& entry, std::string_view text, const std::optional<std::string>& with) {
    const auto* typed = std::get_if<Kind>(&entry);
    return typed != nullptr && shell::access::glob_match(typed->pattern, text) &&
           app_allows(typed->app, with);
}

// The deny list is searched completely before the allow list, so the order of entries cannot
// change the verdict. An empty scope refuses everything.
template <typename Match> bool allowed(const OpenerScope& scope, Match match) {
    for (const auto& entry : scope.deny) {
        if (match(entry)) {
            return false;
        }
    }
    for (const auto& entry : scope.allow) {
        if (match(entry)) {
            return true;
        }
    }
    return false;
}

std::string with_suffix(const std::optional<std::string>& with) {
    return with ? " with " + *with : std::string();
}

// Stops at the first bad entry and leaves the earlier ones in the list; load_scope() then returns
// the error instead of the partly filled scope.
shell::Result<void> append(std::vector<Entry>& into, const std::vector<ScopeEntry>& entries,
                           const PathVariables& variables) {
    for (const auto& raw : entries) {
        auto entry = parse_entry(raw, variables);
        if (!entry) {
            return shell::Error{entry.error()};
        }
        into.push_back(std::move(entry).value());
    }
    return {};
}

// An entry as its refusal names it; text that is not UTF-8 is shown replaced, not thrown.
std::string entry_text(const ScopeEntry& entry) {
    return entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

shell::Result<Entry> parse_entry(const ScopeEntry& entry, const PathVariables& variables) {
    // An entry that is not an object gets no condition and ends at the error below, just like one
    // with a malformed "app".
    const auto app = entry.is_object() ? parse_app(entry) : std::nullopt;
    if (app) {
        // When an entry holds both keys as text, "url" wins and "path" is ignored.
        if (const auto* url = pattern_of(entry, "url")) {
            return Entry{UrlEntry{*url, *app}};
        }
        if (const auto* path = pattern_of(entry, "path")) {
            auto expanded = variables.expand_pattern(*path);
            if (!expanded) {
                return shell::Error{"invalid opener scope entry " + entry_text(entry) + ": " +
                                    expanded.error()};
            }
            return Entry{PathEntry{std::move(expanded).value(), *app}};
        }
    }
    return shell::Error{"invalid opener scope entry " + entry_text(entry) +
                        ": expected a \"url\" or a \"path\" pattern (text) and an optional "
                        "\"app\" (true, false or a program name)"};
}

shell::Result<OpenerScope> load_scope(const std::optional<shell::access::Scope>& command_scope,
                                      const std::optional<shell::access::Scope>& module_scope,
                                      const PathVariables& variables) {
    OpenerScope scope;
    // The array holds pointers to avoid copying the scopes. An absent scope adds nothing, and with
    // both absent the result is empty.
    for (const auto* source : {&command_scope, &module_scope}) {
        if (!source->has_value()) {
            continue;
        }
        if (auto loaded = append(scope.allow, (*source)->allow, variables); !loaded) {
            return shell::Error{loaded.error()};
        }
        if (auto loaded = append(scope.deny, (*source)->deny, variables); !loaded) {
            return shell::Error{loaded.error()};
        }
    }
    return scope;
}

bool matches_url(const Entry& entry, std::string_view url, const std::optional<std::string>& with) {
    return matches<UrlEntry>(entry, url, with);
}

bool matches_path(const Entry& entry, std::string_view path,
                  const std::optional<std::string>& with) {
    return matches<PathEntry>(entry, path, with);
}

shell::Result<void> check_url(const OpenerScope& scope, const std::string& url,
                              const std::optional<std::string>& with) {
    if (allowed(scope, [&](const Entry& e) { return matches_url(e, url, with); })) {
        return {};
    }
    return shell::Error{"Not allowed to open url " + url + with_suffix(with)};
}

shell::Result<void> check_path(const OpenerScope& scope, std::string_view canonical,
                               const std::string& as_called,
                               const std::optional<std::string>& with) {
    if (allowed(scope, [&](const Entry& e) { return matches_path(e, canonical, with); })) {
        return {};
    }
    return shell::Error{"Not allowed to open path " + as_called + with_suffix(with)};
}

} // namespace opener
