/*
 * Turns GDK's monitors into JSON for pages. GDK gives rectangles in logical pixels, so each is
 * paired with its own monitor's scale factor on the way out, and monitor_holding scales the bounds
 * itself before it compares them with a device-pixel point.
 */
#include "window_control/monitors.hpp"

#include "window_control/window_target.hpp"

namespace shell {

namespace {

nlohmann::json area(const GdkRectangle& rect, int scale) {
    return {{"position", device_position(rect.x, rect.y, scale)},
            {"size", device_size(rect.width, rect.height, scale)}};
}

} // namespace

nlohmann::json monitor_json(GdkMonitor* monitor) {
    if (monitor == nullptr) {
        return nullptr;
    }
    const int scale = gdk_monitor_get_scale_factor(monitor);
    GdkRectangle geometry{};
    GdkRectangle work{};
    gdk_monitor_get_geometry(monitor, &geometry);
    gdk_monitor_get_workarea(monitor, &work);
    // On X11 the toolkit reports the output's connector name as the model.
    const char* model = gdk_monitor_get_model(monitor);
    nlohmann::json json = area(geometry, scale);
    // A string cannot be built from a null pointer, so a missing model becomes JSON null
    // explicitly.
    json["name"] = model ? nlohmann::json(model) : nlohmann::json(nullptr);
    json["scaleFactor"] = static_cast<double>(scale);
    json["workArea"] = area(work, scale);
    return json;
}

nlohmann::json all_monitors(GdkDisplay* display) {
    nlohmann::json monitors = nlohmann::json::array();
    const int count = gdk_display_get_n_monitors(display);
    for (int i = 0; i < count; ++i) {
        monitors.push_back(monitor_json(gdk_display_get_monitor(display, i)));
    }
    return monitors;
}

nlohmann::json monitor_holding(GdkDisplay* display, double x, double y) {
    const int count = gdk_display_get_n_monitors(display);
    for (int i = 0; i < count; ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, i);
        const int scale = gdk_monitor_get_scale_factor(monitor);
        GdkRectangle r{};
        gdk_monitor_get_geometry(monitor, &r);
        const double left = r.x * scale;
        const double top = r.y * scale;
        // Right and bottom edges are excluded, so neighbours do not both claim a border point.
        // With x 0, width 1920 and scale 2 the monitor spans 0 to 3840: 3839 is inside, 3840 is
        // not.
        if (x >= left && x < left + r.width * scale && y >= top && y < top + r.height * scale) {
            return monitor_json(monitor);
        }
    }
    return nullptr;
}

} // namespace shell
