#include "link_clicks.hpp"

#include "bridge_protocol/bridge_messages.hpp"
#include "private_world.hpp"
#include "shell/gobject.hpp"

#include <jsc/jsc.h>

namespace shell {

namespace {

// Runs in the shell's own script world. Only the engine marks an event trusted: a page's
// dispatchEvent() and element.click() give untrusted ones. Capturing on the window, it runs
// before any handler of the page.
constexpr const char* listener = R"js(
(function (tell) {
  window.addEventListener("click", function (event) {
    if (!event.isTrusted || event.button !== 0) return;
    var anchor = event.composedPath().find(function (node) {
      return typeof node.nodeName === "string" && node.nodeName.toUpperCase() === "A";
    });
    if (!anchor || typeof anchor.href !== "string" || !anchor.href) return;
    // Engine: WebKitGTK 2.50 (seen with 2.50.6) still asks for a window for a link it cannot
    // parse ("http://[oops"); once it asks for none, this check can go.
    try { new URL(anchor.href); } catch (error) { return; }
    tell(anchor.href);
  }, true);
})(__shellLinkClicked);
delete __shellLinkClicked;
)js";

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
        adopt(webkit_frame_get_js_context_for_script_world(frame, private_world()));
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
