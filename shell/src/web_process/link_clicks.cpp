#include "link_clicks.hpp"

#include "bridge_protocol/bridge_messages.hpp"
#include "private_world.hpp"
#include "shell/gobject.hpp"

namespace shell {

namespace {

// Runs in the shell's own script world. Only the engine marks an event trusted: a page's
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
    // Engine: WebKitGTK 2.50 (seen with 2.50.6) still asks for a window for a link it cannot
    // parse ("http://[oops"); once it asks for none, this check can go.
    try { new URL(anchor.href); } catch (error) { return; }
    tell(anchor.href);
  };
  window.addEventListener("click", seen, true);
  window.addEventListener("auxclick", seen, true);
})(__shellLinkClicked);
delete __shellLinkClicked;
)js";

void tell_view(const char* address, gpointer data) {
    GRef<WebKitWebPage> page = watched_page(data);
    if (!page || !address) {
        return;
    }
    webkit_web_page_send_message_to_view(
        page.get(), webkit_user_message_new(link_click_message, g_variant_new_string(address)),
        nullptr, nullptr, nullptr);
}

} // namespace

void watch_link_clicks(WebKitWebPage* page, WebKitFrame* frame) {
    run_watcher(page, frame, "__shellLinkClicked", G_CALLBACK(tell_view), G_TYPE_STRING, listener);
}

} // namespace shell
