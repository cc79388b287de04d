#pragma once
// What the window and web-view queries share: which window a call means, and the conversion
// of the toolkit's logical pixels to the device pixels pages are told about.

#include "shell/application.hpp"
#include "shell/module.hpp"
#include "shell/result.hpp"

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

namespace shell {

// The window named by the call's optional `key` argument; by default the calling one.
// `kind` names it in the error text ("window", "web view").
Result<WebviewWindow*> target_window(ModuleCall& call, std::string_view kind,
                                     std::string_view key = "label");

// Logical to device pixels: GTK scales every widget of a display by one whole factor.
nlohmann::json device_size(int width, int height, int scale);
nlohmann::json device_position(int x, int y, int scale);

} // namespace shell
