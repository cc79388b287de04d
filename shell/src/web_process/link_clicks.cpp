#include "link_clicks.hpp"

#include "bridge/bridge_messages.hpp"
#include "shell/gobject.hpp"

#include <jsc/jsc.h>

namespace shell {

namespace {

// Runs in a script world of its own, which page scripts can neither reach nor alter (their
// prototypes are not this world's). Only the engine marks an event trusted: a page's
// dispatchEvent() and element.click() give untrusted ones. Capturing on the window, it runs
// before any handler of the page. The middle button's click comes as "auxclick".
constexpr const char* listener = R"js(
(function (tell) {
  var seen = function (event) {
    if (!event.isTrusted || event.button !== (event.type === "click" ? 0 : 1)) return;
    var anchor = event.composedPath().find(function (node) {
      return typeof node.nodeName === "string" && node.nodeName.toUpperCase() === "A";
    });
    if (!anchor || typeof anchor.href !== "string" || !anchor.href) return;
    // The engine still asks for a window for a link it cannot parse ("http://[oops"), as
    // WebKitGTK 2.50 does; once it asks for none, this check can go.
    try { new URL(anchor.href); } catch (error) { return; }
    tell(anchor.href);
  };
  window.addEventListener("click", seen, true);
  window.addEventListener("auxclick", seen, true);
})(__shellLinkClicked);
delete __shellLinkClicked;
)js";

WebKitScriptWorld* watching_world() {
    static WebKitScriptWorld* world = webkit_script_world_new(); // lives as long as the process
    return world;
}

void tell_view(const char* address, gpointer data) {
    GRef<WebKitWebPage> page =
        adopt(static_cast<WebKitWebPage*>(g_weak_ref_get(static_cast<GWeakRef*>(data))));
    if (!page || !address) {
        return;
    }
    webkit_web_page_send_message_to_view(
        page.get(), webkit_user_message_new(link_click_message, g_variant_new_string(address)),
        nullptr, nullptr, nullptr);
}

} // namespace

void watch_link_clicks(WebKitWebPage* page, WebKitFrame* frame) {
    GRef<JSCContext> context =
        adopt(webkit_frame_get_js_context_for_script_world(frame, watching_world()));
    auto* weak_page = g_new0(GWeakRef, 1);
    g_weak_ref_init(weak_page, page);
    GRef<JSCValue> tell = adopt(jsc_value_new_function(
        context.get(), "__shellLinkClicked", G_CALLBACK(tell_view), weak_page,
        [](gpointer data) {
            g_weak_ref_clear(static_cast<GWeakRef*>(data));
            g_free(data);
        },
        G_TYPE_NONE, 1, G_TYPE_STRING));
    jsc_context_set_value(context.get(), "__shellLinkClicked", tell.get());
    GRef<JSCValue> ignored = adopt(jsc_context_evaluate(context.get(), listener, -1));
}

} // namespace shell
