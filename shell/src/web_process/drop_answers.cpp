#include "drop_answers.hpp"

#include "bridge_protocol/bridge_messages.hpp"
#include "shell/gobject.hpp"

#include <jsc/jsc.h>

namespace shell {

namespace {

// In a script world of its own, which page scripts can neither reach nor alter. Whether the
// page cancelled a dragover is known once every handler has run: a task later. Without a
// cancel, what the engine itself drops into takes it (a file input, a text field, editable
// content); anything else would be handed to a navigation to the file, which the window
// refuses.
constexpr const char* listener = R"js(
(function (tell) {
  function takes(node) {
    if (!node || typeof node.nodeName !== "string") return false;
    if (node.isContentEditable) return true;
    var name = node.nodeName.toUpperCase();
    if (name === "TEXTAREA") return !node.disabled && !node.readOnly;
    if (name !== "INPUT" || node.disabled) return false;
    var type = String(node.type).toLowerCase();
    if (type === "file") return true;
    return ["text", "search", "url", "email", "tel", "password"].indexOf(type) >= 0 &&
           !node.readOnly;
  }
  function answer(event) {
    if (!event.isTrusted) return;
    setTimeout(function () { tell(event.defaultPrevented || takes(event.target)); }, 0);
  }
  window.addEventListener("dragenter", answer, true);
  window.addEventListener("dragover", answer, true);
})(__shellDropAnswer);
delete __shellDropAnswer;
)js";

WebKitScriptWorld* watching_world() {
    static WebKitScriptWorld* world = webkit_script_world_new(); // lives as long as the process
    return world;
}

void tell_view(gboolean takes, gpointer data) {
    GRef<WebKitWebPage> page =
        adopt(static_cast<WebKitWebPage*>(g_weak_ref_get(static_cast<GWeakRef*>(data))));
    if (!page) {
        return;
    }
    webkit_web_page_send_message_to_view(
        page.get(), webkit_user_message_new(drop_answer_message, g_variant_new_boolean(takes)),
        nullptr, nullptr, nullptr);
}

} // namespace

void watch_drop_answers(WebKitWebPage* page, WebKitFrame* frame) {
    GRef<JSCContext> context =
        adopt(webkit_frame_get_js_context_for_script_world(frame, watching_world()));
    auto* weak_page = g_new0(GWeakRef, 1);
    g_weak_ref_init(weak_page, page);
    GRef<JSCValue> tell = adopt(jsc_value_new_function(
        context.get(), "__shellDropAnswer", G_CALLBACK(tell_view), weak_page,
        [](gpointer data) {
            g_weak_ref_clear(static_cast<GWeakRef*>(data));
            g_free(data);
        },
        G_TYPE_NONE, 1, G_TYPE_BOOLEAN));
    jsc_context_set_value(context.get(), "__shellDropAnswer", tell.get());
    GRef<JSCValue> ignored = adopt(jsc_context_evaluate(context.get(), listener, -1));
}

} // namespace shell
