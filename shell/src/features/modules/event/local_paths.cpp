/*
 * Turns the addresses of a URI list into local file names, letting GLib decode each one and then
 * checking the host it names.
 */
#include "modules/event/local_paths.hpp"

#include "shell/gobject.hpp"

#include <glib.h>
#include <string_view>

namespace shell {

namespace {

bool names_this_machine(const char* host) {
    return host == nullptr || *host == '\0' || std::string_view(host) == "localhost" ||
           std::string_view(host) == g_get_host_name();
}

} // namespace

std::vector<std::string> local_paths(const std::vector<std::string>& uris) {
    std::vector<std::string> paths;
    for (const std::string& uri : uris) {
        gchar* raw_host = nullptr;
        GString_ptr path(g_filename_from_uri(uri.c_str(), &raw_host, nullptr));
        GString_ptr host(raw_host);
        // `path` is null when GLib cannot turn the address into a file name; that entry is skipped
        // and the rest still count.
        if (path && names_this_machine(host.get())) {
            paths.emplace_back(path.get());
        }
    }
    return paths;
}

} // namespace shell
