#pragma once
// How the engine composites pages, chosen from what the desktop offers. Accelerated
// compositing on a desktop without hardware GL (a virtual X server, most virtual machines,
// remote desktops) runs the GL rasterizer on the CPU: slower to start, heavier, for nothing.
// Engine: WebKitGTK 2.50 (seen with 2.50.6) composites with GL wherever a GL driver loads, a
// software one included, and reads the one switch that keeps both its processes off GL from
// the environment (WEBKIT_DISABLE_COMPOSITING_MODE); this can go once the engine itself
// draws on the CPU where it finds no hardware GL.

namespace shell {

enum class Compositing {
    Hardware, // the engine's default: accelerated compositing
    Software, // the engine draws on the CPU, and neither process sets GL up
    AsUserSet // the user named a mode in the engine's own variables: theirs holds
};

// What the desktop offers, as far as it can be told without a GL context.
struct GraphicsOffer {
    enum class Server { None, X11, Wayland };
    bool user_chose_mode = false;    // WEBKIT_DISABLE_COMPOSITING_MODE or _FORCE_ is set
    bool software_gl_forced = false; // LIBGL_ALWAYS_SOFTWARE is set to something but 0
    bool render_node = false;        // a DRM render node to draw with (/dev/dri/renderD*)
    Server server = Server::None;
    bool x11_direct_rendering = false; // the X server offers DRI3 or DRI2
};

Compositing choose_compositing(const GraphicsOffer& offer);

// Looks at the environment, /dev/dri and, on X11, the server's extensions (one round trip
// on a connection of its own).
GraphicsOffer probe_graphics_offer();

// Probes, chooses and tells the engine. The engine reads its mode from the environment, so
// this must run before the toolkit starts and while the process has no other thread.
Compositing apply_compositing_policy();

} // namespace shell
