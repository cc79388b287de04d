// Loaded by the engine into the web processes of the shell's windows. It gives the page's
// script world of every top-level document one function that reaches the shell, and sends
// each call as a message of the document's own page, so the shell knows the window and the
// document a call came from without taking the page's word for either. Frames get nothing.
#include "bridge_protocol/bridge_messages.hpp"
#include "bridge_protocol/call_parameters.hpp"
#include "link_clicks.hpp"
#include "shell/gobject.hpp"
#include "shown_documents.hpp"

#include <cstring>
#include <jsc/jsc.h>
#include <string>
#include <webkit2/webkit-web-extension.h>

namespace {

using shell::adopt;
using shell::call_message;
using shell::connect_bytes_function;
using shell::connect_function;
using shell::GBytes_ptr;
using shell::GError_ptr;
using shell::GRef;
using shell::GVariant_ptr;
using shell::largest_call;
using shell::left_document_refusal;
using shell::out;
using shell::too_large_refusal;

// settle(replyText, failureText[, value]): a reply's text, a failure's text, or a raw-bytes
// answer as a Uint8Array or a long string answer as the string itself (then both texts are
// empty). Text answers pass no third argument: every call pays for a value made for it.
void settle(JSCValue* settle, const char* reply, const char* failure, JSCValue* value = nullptr) {
    GRef<JSCValue> ignored =
        value ? adopt(jsc_value_function_call(settle, G_TYPE_STRING, reply, G_TYPE_STRING, failure,
                                              JSC_TYPE_VALUE, value, G_TYPE_NONE))
              : adopt(jsc_value_function_call(settle, G_TYPE_STRING, reply, G_TYPE_STRING, failure,
                                              G_TYPE_NONE));
    // An exception from the page side's own code is its business, not the next call's.
    jsc_context_clear_exception(jsc_value_get_context(settle));
}

// A raw-bytes answer as the page's own Uint8Array: one copy, into memory the page may write.
GRef<JSCValue> byte_array(JSCContext* context, GVariant* bytes) {
    gsize size = 0;
    const void* data = g_variant_get_fixed_array(bytes, &size, 1);
    GRef<JSCValue> array = adopt(jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, size));
    if (size > 0) {
        std::memcpy(jsc_value_typed_array_get_data(array.get(), nullptr), data, size);
    }
    return array;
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
    if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ay)"))) {
        // Made a script string straight from its UTF-8, with no reply text to parse.
        GVariant_ptr member(g_variant_get_child_value(parameters, 0));
        GBytes_ptr utf8(g_variant_get_data_as_bytes(member.get()));
        GRef<JSCValue> string = adopt(
            jsc_value_new_string_from_bytes(jsc_value_get_context(settler.get()), utf8.get()));
        settle(settler.get(), "", "", string.get());
        return;
    }
    if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_BYTESTRING)) {
        GRef<JSCValue> bytes = byte_array(jsc_value_get_context(settler.get()), parameters);
        settle(settler.get(), "", "", bytes.get());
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
    std::string document; // the document's token, made with its script context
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

// The message's parameters: the call's text, and a byte array's own bytes beside it.
// Returns nothing when the bytes are more than a call may carry.
GVariant_ptr call_parameters(const std::string& document, const char* text, JSCValue* bytes) {
    if (!bytes || !jsc_value_is_typed_array(bytes)) {
        return GVariant_ptr(g_variant_ref_sink(shell::call_text_parameters(document, text)));
    }
    const gsize size = jsc_value_typed_array_get_size(bytes);
    if (size > largest_call) {
        return nullptr;
    }
    // The array's memory is read in place; the tuple is made whole (serialised) here, while no
    // script can run, so nothing refers to that memory once this returns.
    const void* data = size ? jsc_value_typed_array_get_data(bytes, nullptr) : nullptr;
    GVariant_ptr parameters(g_variant_ref_sink(g_variant_new(
        "(ss@ay)", document.c_str(), text,
        g_variant_new_from_data(G_VARIANT_TYPE_BYTESTRING, data, size, TRUE, nullptr, nullptr))));
    g_variant_get_data(parameters.get());
    return parameters;
}

// One call, answered once through `settler`; `bytes`, a Uint8Array, is its raw-bytes payload
// when it has one.
void send_call(const char* text, JSCValue* settler, JSCValue* bytes, Binding* binding) {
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
    GVariant_ptr parameters = call_parameters(binding->document, text ? text : "", bytes);
    if (!parameters) {
        settle(settler, "", too_large_refusal("bytes").c_str());
        return;
    }
    WebKitUserMessage* message = webkit_user_message_new(call_message, parameters.get());
    webkit_web_page_send_message_to_view(page.get(), message, nullptr, on_reply,
                                         g_object_ref(settler));
}

// post(text, settle) and postBytes(text, settle, bytes). Two functions, because the engine
// makes a script value for every argument a function declares, on every call: a third one
// for every call slowed small calls by a third.
// Engine: WebKitGTK 2.50's JavaScriptCore GLib API (seen with 2.50.6); one function would do
// once an argument a call leaves out costs nothing.
void post(const char* text, JSCValue* settler, gpointer data) {
    send_call(text, settler, nullptr, static_cast<Binding*>(data));
}
void post_bytes(const char* text, JSCValue* settler, JSCValue* bytes, gpointer data) {
    send_call(text, settler, bytes, static_cast<Binding*>(data));
}

void give_function(JSCContext* context, WebKitWebPage* page, WebKitFrame* frame,
                   const std::string& document, const char* name, GCallback callback,
                   guint parameters) {
    auto* binding = new Binding{{}, {}, document};
    g_weak_ref_init(&binding->page, page);
    g_weak_ref_init(&binding->main_frame, frame);
    GType types[3] = {G_TYPE_STRING, JSC_TYPE_VALUE, JSC_TYPE_VALUE};
    GRef<JSCValue> function = adopt(jsc_value_new_functionv(
        context, name, callback, binding,
        [](gpointer data) {
            auto* binding = static_cast<Binding*>(data);
            g_weak_ref_clear(&binding->page);
            g_weak_ref_clear(&binding->main_frame);
            delete binding;
        },
        G_TYPE_NONE, parameters, types));
    jsc_context_set_value(context, name, function.get());
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
    if (!webkit_frame_is_main_frame(frame)) {
        return;
    }
    GRef<JSCContext> context = adopt(webkit_frame_get_js_context_for_script_world(frame, world));
    // Told before the document can call, so that the view knows it when its first call comes.
    const std::string document = shell::announce_document(page, frame);
    give_function(context.get(), page, frame, document, connect_function, G_CALLBACK(post), 2);
    give_function(context.get(), page, frame, document, connect_bytes_function,
                  G_CALLBACK(post_bytes), 3);
    shell::watch_link_clicks(page, frame);
}

} // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*) {
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                     G_CALLBACK(on_window_object_cleared), nullptr);
}
