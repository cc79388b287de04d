#include "drop_answers.hpp"

#include "bridge_protocol/bridge_messages.hpp"
#include "private_world.hpp"
#include "shell/gobject.hpp"

namespace shell {

namespace {

// In the shell's own script world, which page scripts can neither reach nor alter. Whether the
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

void tell_view(gboolean takes, gpointer data) {
    GRef<WebKitWebPage> page = watched_page(data);
    if (!page) {
        return;
    }
    webkit_web_page_send_message_to_view(
        page.get(), webkit_user_message_new(drop_answer_message, g_variant_new_boolean(takes)),
        nullptr, nullptr, nullptr);
}

} // namespace

void watch_drop_answers(WebKitWebPage* page, WebKitFrame* frame) {
    run_watcher(page, frame, "__shellDropAnswer", G_CALLBACK(tell_view), G_TYPE_BOOLEAN, listener);
}

} // namespace shell
