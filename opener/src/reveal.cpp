/*
 * Shows files in the file manager through synchronous calls on the session bus. reveal_items()
 * resolves the paths, then show_items() asks the file manager to show them all in one call. If
 * that fails, open_directory() asks the desktop portal for the folder of the first path only, and
 * its outcome replaces the earlier error.
 */
#include "reveal.hpp"

#include "path_variables.hpp"
#include "shell/gobject.hpp"

#include <cerrno>
#include <fcntl.h>
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <optional>
#include <unistd.h>

namespace opener {

namespace {
constexpr const char* kConvertFailed = "Failed to convert path to file:// url";

// Strips the remote error name that GDBus puts before the message. This edits the error in place,
// so it cannot be const.
std::string bus_error_text(GError& error) {
    g_dbus_error_strip_remote_error(&error);
    return error.message;
}

// GLib converts absolute paths only; reveal_items() ensures that by passing canonical ones.
std::optional<std::string> file_uri(const std::string& path) {
    shell::GString_ptr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    if (!uri) {
        return std::nullopt;
    }
    return std::string(uri.get());
}

shell::Result<void> show_items(GDBusConnection* bus, const std::vector<std::string>& paths) {
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    for (const auto& path : paths) {
        auto uri = file_uri(path);
        if (!uri) {
            // An unfinished builder still owns its strings and must be cleared on this early
            // return. On the normal path g_variant_new() consumes it.
            g_variant_builder_clear(&uris);
            return shell::Error{kConvertFailed};
        }
        g_variant_builder_add(&uris, "s", uri->c_str());
    }
    shell::GError_ptr error;
    shell::GVariant_ptr reply(g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, shell::out(error)));
    if (!reply) {
        return shell::Error{bus_error_text(*error)};
    }
    return {};
}

// The portal opens the folder holding the file; it takes the file itself as a descriptor.
shell::Result<void> open_directory(GDBusConnection* bus, const std::string& path) {
    // The URI is not sent; the test gives an unconvertible path the same error text as
    // show_items().
    if (!file_uri(path)) {
        return shell::Error{kConvertFailed};
    }
    // O_PATH yields a handle on the file without needing read permission on it, and O_CLOEXEC
    // keeps it out of programs started meanwhile.
    const int fd = open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) {
        return shell::Error{g_strerror(errno)};
    }
    shell::GError_ptr error;
    // The list takes its own duplicate, so ours is closed right away.
    auto fds = shell::adopt(g_unix_fd_list_new());
    // The "h" in the message carries this position in the list, not the descriptor number; for the
    // first entry it is 0.
    const int index = g_unix_fd_list_append(fds.get(), fd, shell::out(error));
    close(fd);
    if (index < 0) {
        return shell::Error{error->message};
    }
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    shell::GVariant_ptr reply(g_dbus_connection_call_with_unix_fd_list_sync(
        bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
        "org.freedesktop.portal.OpenURI", "OpenDirectory",
        g_variant_new("(sha{sv})", "", index, &options), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
        fds.get(), nullptr, nullptr, shell::out(error)));
    if (!reply) {
        return shell::Error{bus_error_text(*error)};
    }
    return {};
}
} // namespace

shell::Result<void> reveal_items(const std::vector<std::string>& paths) {
    std::vector<std::string> canonical;
    canonical.reserve(paths.size());
    // One path that cannot be resolved fails the whole request before the bus is contacted.
    for (const auto& path : paths) {
        auto resolved = canonical_path(path);
        if (!resolved) {
            return shell::Error{resolved.error()};
        }
        canonical.push_back(std::move(resolved).value());
    }

    shell::GError_ptr error;
    auto bus = shell::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, shell::out(error)));
    if (!bus) {
        return shell::Error{bus_error_text(*error)};
    }
    auto shown = show_items(bus.get(), canonical);
    // An empty list has to stop here, because front() below needs at least one path.
    if (shown || canonical.empty()) {
        return shown;
    }
    return open_directory(bus.get(), canonical.front());
}

} // namespace opener
