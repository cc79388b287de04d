#include "private_world.hpp"

#include <jsc/jsc.h>

namespace shell {

WebKitScriptWorld* private_world() {
    static WebKitScriptWorld* world = webkit_script_world_new(); // lives as long as the process
    return world;
}

void run_watcher(WebKitWebPage* page, WebKitFrame* frame, const char* name, GCallback function,
                 GType type, const char* script) {
    GRef<JSCContext> context =
        adopt(webkit_frame_get_js_context_for_script_world(frame, private_world()));
    auto* weak_page = g_new0(GWeakRef, 1);
    g_weak_ref_init(weak_page, page);
    GRef<JSCValue> bound = adopt(jsc_value_new_function(
        context.get(), name, function, weak_page,
        [](gpointer data) {
            g_weak_ref_clear(static_cast<GWeakRef*>(data));
            g_free(data);
        },
        G_TYPE_NONE, 1, type));
    jsc_context_set_value(context.get(), name, bound.get());
    GRef<JSCValue> ignored = adopt(jsc_context_evaluate(context.get(), script, -1));
}

GRef<WebKitWebPage> watched_page(gpointer page) {
    return adopt(static_cast<WebKitWebPage*>(g_weak_ref_get(static_cast<GWeakRef*>(page))));
}

} // namespace shell
