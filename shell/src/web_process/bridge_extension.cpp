// Loaded by the engine into the web processes of the shell's windows. It gives the page's
// script world of every top-level document one function that reaches the shell, and sends
// each call as a message of the document's own page, so the shell knows the window and the
// document a call came from without taking the page's word for either. Frames get nothing.
#include "bridge/bridge_messages.hpp"
#include "link_clicks.hpp"
#include "shell/gobject.hpp"

#include <jsc/jsc.h>
#include <string>
#include <webkit2/webkit-web-extension.h>

namespace {

using shell::adopt;
using shell::call_message;
using shell::GError_ptr;
using shell::GRef;
using shell::left_document_refusal;
using shell::out;

// The page side's global, which it takes and removes before any script of the page runs.
constexpr const char* connect_name = "__shellConnect";

// settle(replyText, failureText): exactly one of them is non-empty.
void settle(JSCValue* settle, const char* reply, const char* failure) {
    GRef<JSCValue> ignored = adopt(
        jsc_value_function_call(settle, G_TYPE_STRING, reply, G_TYPE_STRING, failure, G_TYPE_NONE));
    // An exception from the page side's own code is its business, not the next call's.
    jsc_context_clear_exception(jsc_value_get_context(settle));
}

void on_reply(GObject* page, GAsyncResult* result, gpointer data) {
    GRef<JSCValue> settler = adopt(static_cast<JSCValue*>(data));
    GError_ptr error;
    GRef<WebKitUserMessage> reply = adopt(
        webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(page), result, out(error)));
    GVariant* parameters = reply ? webkit_user_message_get_parameters(reply.get()) : nullptr;
    if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING)) {
        settle(settler.get(), g_variant_get_string(parameters, nullptr), "");
        return;
    }
    settle(settler.get(), "", error ? error->message : "the shell sent no answer");
}

// What a call function was made for: a page, and the one document of its main frame that
// the function belongs to. Another document of the same process (a pop-up) can keep the
// function after that document is gone; its calls must not pass as the successor's.
struct Binding {
    GWeakRef page;
    GWeakRef main_frame;
    std::string document; // the document's address when the function was made
};

// Whether the main frame still shows the document whose script world made `settler`: each
// document has a global object of its own, and the engine keeps one context per global.
// The page API calls the function only from the document's own scripts, so the settler is
// always of that document.
bool shows_document_of(WebKitFrame* main_frame, JSCValue* settler) {
    GRef<JSCContext> current = adopt(webkit_frame_get_js_context_for_script_world(
        main_frame, webkit_script_world_get_default()));
    return current.get() == jsc_value_get_context(settler);
}

// post(text, settle): one call, answered once through `settle`.
void post(const char* text, JSCValue* settler, gpointer data) {
    auto* binding = static_cast<Binding*>(data);
    if (!settler || !jsc_value_is_function(settler)) {
        return;
    }
    GRef<WebKitWebPage> page = adopt(static_cast<WebKitWebPage*>(g_weak_ref_get(&binding->page)));
    GRef<WebKitFrame> main_frame =
        adopt(static_cast<WebKitFrame*>(g_weak_ref_get(&binding->main_frame)));
    if (!page || !main_frame || !shows_document_of(main_frame.get(), settler)) {
        settle(settler, "", left_document_refusal);
        return;
    }
    WebKitUserMessage* message = webkit_user_message_new(
        call_message, g_variant_new("(ss)", binding->document.c_str(), text ? text : ""));
    webkit_web_page_send_message_to_view(page.get(), message, nullptr, on_reply,
                                         g_object_ref(settler));
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
    if (!webkit_frame_is_main_frame(frame)) {
        return;
    }
    GRef<JSCContext> context = adopt(webkit_frame_get_js_context_for_script_world(frame, world));
    const char* document = webkit_frame_get_uri(frame);
    auto* binding = new Binding{{}, {}, document ? document : ""};
    g_weak_ref_init(&binding->page, page);
    g_weak_ref_init(&binding->main_frame, frame);
    GRef<JSCValue> function = adopt(jsc_value_new_function(
        context.get(), connect_name, G_CALLBACK(post), binding,
        [](gpointer data) {
            auto* binding = static_cast<Binding*>(data);
            g_weak_ref_clear(&binding->page);
            g_weak_ref_clear(&binding->main_frame);
            delete binding;
        },
        G_TYPE_NONE, 2, G_TYPE_STRING, JSC_TYPE_VALUE));
    jsc_context_set_value(context.get(), connect_name, function.get());
    shell::watch_link_clicks(page, frame);
}

} // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*) {
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                     G_CALLBACK(on_window_object_cleared), nullptr);
}
