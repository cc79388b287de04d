/*
 * Decides whether pages are composited with GL or on the CPU, and passes a decision for the CPU on
 * through an environment variable. probe_graphics_offer gathers the facts, choose_compositing
 * turns them into a mode without looking at anything else, and apply_compositing_policy joins the
 * two. The probe leaves out questions whose answers could not change the choice, so the two
 * functions must agree on the order in which facts count.
 */
#include "compositing/compositing_policy.hpp"

#include "compositing/own_variables.hpp"

#include <cstring>
#include <glib.h>
#include <memory>
#include <xcb/xcb.h>

namespace shell {

namespace {

constexpr const char* disable_variable = "WEBKIT_DISABLE_COMPOSITING_MODE";
constexpr const char* force_variable = "WEBKIT_FORCE_COMPOSITING_MODE";

// A variable that is set but empty counts as not set.
bool is_set(const char* name) {
    const char* value = g_getenv(name);
    return value != nullptr && *value != '\0';
}

bool has_render_node() {
    GDir* dri = g_dir_open("/dev/dri", 0, nullptr);
    if (dri == nullptr) {
        return false;
    }
    bool found = false;
    while (const char* name = g_dir_read_name(dri)) {
        // Matches names such as renderD128 but not card0.
        found = found || g_str_has_prefix(name, "renderD");
    }
    g_dir_close(dri);
    return found;
}

// The backend GTK will pick: its own order prefers Wayland where both are there.
GraphicsOffer::Server display_server() {
    const char* backend = g_getenv("GDK_BACKEND");
    // An unset or empty GDK_BACKEND allows both backends. With GDK_BACKEND=x11 and both display
    // variables set, Wayland is ruled out and the answer is X11.
    const bool wayland_allowed =
        !backend || !*backend || std::strstr(backend, "wayland") || std::strcmp(backend, "*") == 0;
    const bool x11_allowed =
        !backend || !*backend || std::strstr(backend, "x11") || std::strcmp(backend, "*") == 0;
    if (wayland_allowed && is_set("WAYLAND_DISPLAY")) {
        return GraphicsOffer::Server::Wayland;
    }
    if (x11_allowed && is_set("DISPLAY")) {
        return GraphicsOffer::Server::X11;
    }
    return GraphicsOffer::Server::None;
}

struct XcbDisconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

bool x11_offers_direct_rendering() {
    // xcb_connect returns a connection object even on failure, so the error has to be asked for,
    // and the failed object still needs xcb_disconnect.
    std::unique_ptr<xcb_connection_t, XcbDisconnect> connection(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(connection.get())) {
        return false;
    }
    // Both questions go out before either answer is read: one round trip.
    xcb_query_extension_cookie_t asked[] = {
        xcb_query_extension(connection.get(), 4, "DRI3"),
        xcb_query_extension(connection.get(), 4, "DRI2"),
    };
    bool offered = false;
    for (auto cookie : asked) {
        std::unique_ptr<xcb_query_extension_reply_t, decltype(&std::free)> reply(
            xcb_query_extension_reply(connection.get(), cookie, nullptr), &std::free);
        // A missing reply counts as an extension not offered; either extension is enough.
        offered = offered || (reply && reply->present);
    }
    return offered;
}

} // namespace

// The order of the tests is the rule: the user's mode outranks everything, and software GL or a
// missing render node outranks the display server.
Compositing choose_compositing(const GraphicsOffer& offer) {
    if (offer.user_chose_mode) {
        return Compositing::AsUserSet;
    }
    if (offer.software_gl_forced || !offer.render_node) {
        return Compositing::Software;
    }
    switch (offer.server) {
    case GraphicsOffer::Server::Wayland:
        return Compositing::Hardware;
    case GraphicsOffer::Server::X11:
        return offer.x11_direct_rendering ? Compositing::Hardware : Compositing::Software;
    case GraphicsOffer::Server::None:
        break;
    }
    return Compositing::Hardware; // no display to judge: the engine's own default
}

GraphicsOffer probe_graphics_offer() {
    GraphicsOffer offer;
    offer.user_chose_mode = is_set(disable_variable) || is_set(force_variable);
    // The other fields keep their defaults, which is enough because choose_compositing returns on
    // this one before reading them.
    if (offer.user_chose_mode) {
        return offer;
    }
    const char* software = g_getenv("LIBGL_ALWAYS_SOFTWARE");
    // Empty and "0" leave it false; any other text, even "false", counts as forced.
    offer.software_gl_forced = software && *software && std::strcmp(software, "0") != 0;
    offer.render_node = has_render_node();
    offer.server = display_server();
    // Only a question the answer can still change is worth a connection.
    if (offer.server == GraphicsOffer::Server::X11 && offer.render_node &&
        !offer.software_gl_forced) {
        offer.x11_direct_rendering = x11_offers_direct_rendering();
    }
    return offer;
}

Compositing apply_compositing_policy() {
    const Compositing chosen = choose_compositing(probe_graphics_offer());
    // Hardware needs no variable, being the engine's default. A mode the user set to a nonempty
    // value has already led to AsUserSet, so it is not overwritten here.
    if (chosen == Compositing::Software) {
        // Read by the engine in this process and by the helper processes it starts.
        set_own_variable(disable_variable, "1");
    }
    return chosen;
}

} // namespace shell
