#include "shown_documents.hpp"

#include "bridge_protocol/bridge_messages.hpp"
#include "private_world.hpp"
#include "shell/gobject.hpp"

#include <jsc/jsc.h>

namespace shell {

namespace {

// In the shell's own script world, registered before any script of the page, so that it runs
// before the page's own pageshow listeners, whose calls then find the document known.
constexpr const char* listener = R"js(
(function (shown) {
  window.addEventListener("pageshow", function (event) {
    if (event.persisted) shown();
  }, true);
})(__shellDocumentShown);
delete __shellDocumentShown;
)js";

struct Document {
    GWeakRef page;
    std::string token;
    std::string address; // when the document was made: what its calls are judged by
};

void tell_view(const Document& document) {
    GRef<WebKitWebPage> page =
        adopt(static_cast<WebKitWebPage*>(g_weak_ref_get(const_cast<GWeakRef*>(&document.page))));
    if (!page) {
        return;
    }
    webkit_web_page_send_message_to_view(
        page.get(),
        webkit_user_message_new(document_message, g_variant_new("(ss)", document.token.c_str(),
                                                                document.address.c_str())),
        nullptr, nullptr, nullptr);
}

} // namespace

std::string announce_document(WebKitWebPage* page, WebKitFrame* frame) {
    const char* address = webkit_frame_get_uri(frame);
    GString_ptr token(g_uuid_string_random());
    auto* document = new Document{{}, token.get(), address ? address : ""};
    g_weak_ref_init(&document->page, page);
    tell_view(*document);

    GRef<JSCContext> context =
        adopt(webkit_frame_get_js_context_for_script_world(frame, private_world()));
    GRef<JSCValue> shown = adopt(jsc_value_new_function(
        context.get(), "__shellDocumentShown",
        G_CALLBACK(+[](gpointer data) { tell_view(*static_cast<Document*>(data)); }), document,
        [](gpointer data) {
            auto* document = static_cast<Document*>(data);
            g_weak_ref_clear(&document->page);
            delete document;
        },
        G_TYPE_NONE, 0, G_TYPE_NONE));
    jsc_context_set_value(context.get(), "__shellDocumentShown", shown.get());
    GRef<JSCValue> ignored = adopt(jsc_context_evaluate(context.get(), listener, -1));
    return token.get();
}

} // namespace shell
