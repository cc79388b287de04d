#pragma once
// Monitors as pages see them, in device pixels:
// {name, size {width, height}, position {x, y}, scaleFactor, workArea {position, size}}.

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

namespace shell {

// Null for no monitor.
nlohmann::json monitor_json(GdkMonitor* monitor);
nlohmann::json all_monitors(GdkDisplay* display);
// The monitor whose area holds the point (device pixels); null when none does.
nlohmann::json monitor_holding(GdkDisplay* display, double x, double y);

} // namespace shell
