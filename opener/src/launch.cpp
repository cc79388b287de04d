#include "launch.hpp"

#include "shell/gobject.hpp"
#include "shell/own_environment.hpp"
#include "windows_host.hpp"

#include <array>
#include <cerrno>
#include <glib.h>
#include <map>
#include <optional>
#include <string_view>
#include <unistd.h>

namespace opener {

namespace {
// GLib reports a failed exec as a GSpawnError code; give the page the OS's own text for it.
std::string spawn_error_text(const GError& error) {
    static constexpr std::array<std::pair<GSpawnError, int>, 16> kErrno{{
        {G_SPAWN_ERROR_ACCES, EACCES},
        {G_SPAWN_ERROR_PERM, EPERM},
        {G_SPAWN_ERROR_TOO_BIG, E2BIG},
        {G_SPAWN_ERROR_NOEXEC, ENOEXEC},
        {G_SPAWN_ERROR_NAMETOOLONG, ENAMETOOLONG},
        {G_SPAWN_ERROR_NOENT, ENOENT},
        {G_SPAWN_ERROR_NOMEM, ENOMEM},
        {G_SPAWN_ERROR_NOTDIR, ENOTDIR},
        {G_SPAWN_ERROR_LOOP, ELOOP},
        {G_SPAWN_ERROR_TXTBUSY, ETXTBSY},
        {G_SPAWN_ERROR_IO, EIO},
        {G_SPAWN_ERROR_NFILE, ENFILE},
        {G_SPAWN_ERROR_MFILE, EMFILE},
        {G_SPAWN_ERROR_INVAL, EINVAL},
        {G_SPAWN_ERROR_ISDIR, EISDIR},
        {G_SPAWN_ERROR_LIBBAD, ELIBBAD},
    }};
    if (error.domain == G_SPAWN_ERROR) {
        for (const auto& [code, number] : kErrno) {
            if (error.code == code) {
                return g_strerror(number);
            }
        }
    }
    return error.message;
}

// Runs in the child between fork and exec: only async-signal-safe calls belong here.
void start_own_session(gpointer) {
    setsid();
}

std::vector<char*> c_strings(const std::vector<std::string>& items) {
    std::vector<char*> pointers;
    pointers.reserve(items.size() + 1);
    for (const auto& item : items) {
        pointers.push_back(const_cast<char*>(item.c_str()));
    }
    pointers.push_back(nullptr);
    return pointers;
}
} // namespace

Environment launch_environment() {
    // A start hook (the AppImage's) may have changed variables for this program alone; it
    // notes each one's earlier state as ASSISTANT_ORIGINAL_<NAME>=value, or
    // ASSISTANT_UNSET_<NAME>=1 when it was unset. Launched programs get those states back,
    // and none of the notes.
    static constexpr std::string_view kOriginal = "ASSISTANT_ORIGINAL_";
    static constexpr std::string_view kUnset = "ASSISTANT_UNSET_";
    const auto name_of = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
    const auto is_note = [](std::string_view name) {
        return name.starts_with(kOriginal) || name.starts_with(kUnset);
    };

    Environment shell_sees;
    gchar** items = g_get_environ();
    for (gchar** item = items; item != nullptr && *item != nullptr; ++item) {
        shell_sees.emplace_back(*item);
    }
    g_strfreev(items);
    // First what the shell set for the engine, then what the start hook set before it.
    const Environment current = shell::without_own_variables(std::move(shell_sees));

    struct Earlier {
        std::optional<std::string> value; // unset when the variable was not set
        bool written = false;
    };
    std::map<std::string, Earlier, std::less<>> earlier;
    for (const std::string_view entry : current) {
        const std::string_view name = name_of(entry);
        if (name.starts_with(kOriginal) && name.size() > kOriginal.size()) {
            earlier[std::string(name.substr(kOriginal.size()))].value =
                std::string(entry.substr(name.size() + 1));
        } else if (name.starts_with(kUnset) && name.size() > kUnset.size()) {
            earlier.try_emplace(std::string(name.substr(kUnset.size())));
        }
    }

    Environment environment;
    for (const auto& entry : current) {
        const std::string_view name = name_of(entry);
        if (is_note(name)) {
            continue;
        }
        const auto noted = earlier.find(name);
        if (noted == earlier.end()) {
            environment.push_back(entry);
        } else if (noted->second.value) {
            environment.push_back(noted->first + "=" + *noted->second.value);
            noted->second.written = true;
        }
    }
    // Variables the program itself removed since the hook ran still go back as they were.
    for (const auto& [name, state] : earlier) {
        if (state.value && !state.written) {
            environment.push_back(name + "=" + *state.value);
        }
    }
    return environment;
}

std::vector<Argv> desktop_launchers(std::string_view address, bool windows_hosted) {
    const std::string text(address);
    std::vector<Argv> launchers;
    if (windows_hosted) {
        launchers.push_back({"wslview", text});
    }
    launchers.push_back({"xdg-open", text});
    launchers.push_back({"gio", "open", text});
    launchers.push_back({"gnome-open", text});
    launchers.push_back({"kde-open", text});
    return launchers;
}

shell::Result<void> spawn_detached(const Argv& argv, const Environment& environment) {
    if (argv.empty() || argv.front().empty()) {
        return shell::Error{g_strerror(ENOENT)};
    }
    auto args = c_strings(argv);
    auto env = c_strings(environment);
    // Without G_SPAWN_DO_NOT_REAP_CHILD GLib forks twice: the intermediate exits at once and is
    // reaped, and the program runs as an orphaned grandchild that nobody waits for.
    const auto flags = static_cast<GSpawnFlags>(
        G_SPAWN_SEARCH_PATH | G_SPAWN_SEARCH_PATH_FROM_ENVP | G_SPAWN_STDIN_FROM_DEV_NULL |
        G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL);
    shell::GError_ptr error;
    if (!g_spawn_async(nullptr, args.data(), env.data(), flags, start_own_session, nullptr, nullptr,
                       shell::out(error))) {
        return shell::Error{spawn_error_text(*error)};
    }
    return {};
}

shell::Result<void> launch_first(const std::vector<Argv>& candidates,
                                 const Environment& environment) {
    shell::Result<void> outcome = shell::Error{g_strerror(ENOENT)};
    for (const auto& argv : candidates) {
        outcome = spawn_detached(argv, environment);
        if (outcome) {
            break;
        }
    }
    return outcome;
}

shell::Result<void> open_with_desktop(const std::string& address,
                                      const std::optional<std::string>& with) {
    if (with) {
        return spawn_detached({*with, address}, launch_environment());
    }
    return launch_first(desktop_launchers(address, running_on_windows_host()),
                        launch_environment());
}

} // namespace opener
