#pragma once
// The browser engine's context shared by all windows: persistent storage in the
// application's per-user folders, and the private scheme that serves built-in content.

#include "assets/builtin_address.hpp"
#include "shell/description.hpp"
#include "shell/gobject.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <webkit2/webkit2.h>

namespace shell {

// How a window's pages keep their data and reach the network.
struct ContextOptions {
    bool ephemeral = false;           // nothing is stored on disk
    std::optional<std::string> proxy; // every request goes through this proxy
    bool operator<(const ContextOptions& other) const {
        return std::tie(ephemeral, proxy) < std::tie(other.ephemeral, other.proxy);
    }
};

ContextOptions context_options(const WindowSettings& settings);

// `description` must outlive the context: the scheme handler serves from it. The context's
// web processes load the shell's part from `web_process_folder` (web_process_folder.hpp).
GRef<WebKitWebContext> make_web_context(const ApplicationDescription& description,
                                        const ContextOptions& options,
                                        const std::string& web_process_folder);

} // namespace shell
