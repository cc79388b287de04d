#include "path_variables.hpp"

#include "shell/gobject.hpp"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <glib.h>
#include <memory>

namespace opener {

namespace {
std::optional<std::string> text_of(const char* value) {
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

std::optional<std::string> special(GUserDirectory which) {
    return text_of(g_get_user_special_dir(which));
}

std::optional<std::string> under(const char* base, const std::string& name) {
    shell::GString_ptr joined(g_build_filename(base, name.c_str(), nullptr));
    return std::string(joined.get());
}
} // namespace

// Has to list each name that folder() answers. It only selects the error text in expand_pattern(),
// where a name left out here would be reported as unknown instead of as having no folder.
bool PathVariables::known(std::string_view name) {
    static constexpr std::array<std::string_view, 20> kNames{
        "HOME",      "TEMP",    "CONFIG",       "DATA",     "LOCALDATA", "CACHE",   "RUNTIME",
        "APPCONFIG", "APPDATA", "APPLOCALDATA", "APPCACHE", "APPLOG",    "DESKTOP", "DOCUMENT",
        "DOWNLOAD",  "PICTURE", "VIDEO",        "AUDIO",    "PUBLIC",    "TEMPLATE"};
    for (auto known_name : kNames) {
        if (known_name == name) {
            return true;
        }
    }
    return false;
}

std::optional<std::string> PathVariables::folder(std::string_view name) const {
    if (name == "HOME") {
        return text_of(g_get_home_dir());
    }
    if (name == "TEMP") {
        return text_of(g_get_tmp_dir());
    }
    if (name == "CONFIG") {
        return text_of(g_get_user_config_dir());
    }
    if (name == "DATA" || name == "LOCALDATA") {
        return text_of(g_get_user_data_dir());
    }
    if (name == "CACHE") {
        return text_of(g_get_user_cache_dir());
    }
    if (name == "RUNTIME") {
        return text_of(g_get_user_runtime_dir());
    }
    // With the identifier "demo" and the config folder /home/me/.config, this gives
    // /home/me/.config/demo. The folder need not exist.
    if (name == "APPCONFIG") {
        return under(g_get_user_config_dir(), identifier_);
    }
    if (name == "APPDATA" || name == "APPLOCALDATA") {
        return under(g_get_user_data_dir(), identifier_);
    }
    if (name == "APPCACHE") {
        return under(g_get_user_cache_dir(), identifier_);
    }
    if (name == "APPLOG") {
        shell::GString_ptr logs(
            g_build_filename(g_get_user_data_dir(), identifier_.c_str(), "logs", nullptr));
        return std::string(logs.get());
    }
    static constexpr std::array<std::pair<std::string_view, GUserDirectory>, 8> kSpecial{{
        {"DESKTOP", G_USER_DIRECTORY_DESKTOP},
        {"DOCUMENT", G_USER_DIRECTORY_DOCUMENTS},
        {"DOWNLOAD", G_USER_DIRECTORY_DOWNLOAD},
        {"PICTURE", G_USER_DIRECTORY_PICTURES},
        {"VIDEO", G_USER_DIRECTORY_VIDEOS},
        {"AUDIO", G_USER_DIRECTORY_MUSIC},
        {"PUBLIC", G_USER_DIRECTORY_PUBLIC_SHARE},
        {"TEMPLATE", G_USER_DIRECTORY_TEMPLATES},
    }};
    // GLib returns null for a special folder the user has not configured, and special() passes
    // that on as nothing.
    for (const auto& [variable, directory] : kSpecial) {
        if (name == variable) {
            return special(directory);
        }
    }
    return std::nullopt;
}

shell::Result<std::string> PathVariables::expand_pattern(std::string_view pattern) const {
    if (pattern.empty() || pattern.front() != '$') {
        return std::string(pattern);
    }
    const auto end = pattern.find('/');
    const std::string_view name = pattern.substr(1, end == std::string_view::npos ? end : end - 1);
    const auto base = folder(name);
    if (!base) {
        const std::string why =
            known(name) ? " has no folder on this system" : " is not a known path variable";
        return shell::Error{"scope pattern " + std::string(pattern) + ": $" + std::string(name) +
                            why};
    }
    // Compare against canonical paths, so a folder reached through a link still matches.
    auto resolved = canonical_path(*base);
    // A folder that cannot be resolved, for instance because it does not exist yet, keeps its
    // plain path, so the scope still loads.
    std::string expanded = glob_escape(resolved ? resolved.value() : *base);
    if (end != std::string_view::npos) {
        // The rest goes in unescaped, slash included, so that its wildcards keep their meaning.
        expanded += pattern.substr(end);
    }
    return expanded;
}

shell::Result<std::string> canonical_path(const std::string& path) {
    // Given a null buffer, realpath() allocates the result with malloc, hence std::free as the
    // deleter. It fails when a component of the path does not exist.
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr),
                                                         &std::free);
    if (!resolved) {
        return shell::Error{g_strerror(errno)};
    }
    return std::string(resolved.get());
}

std::string glob_escape(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        // The backslash is escaped as well, or one in a folder name would read as the escape of
        // the next character. A folder "/a[1]" becomes "/a\[1\]".
        if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

} // namespace opener
