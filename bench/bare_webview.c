/* The baselines: a bare GTK window with one WebKit web view, 600 x 700, nothing else.
 *
 *   bare_webview            loads STARTUP_URL directly;
 *   bare_webview two-step   first shows a tiny page of a private scheme, and once it has
 *                           loaded sends the window on with `location.href`, as the program
 *                           does with its loading page.
 *
 * Either way pages can call `webkit.messageHandlers.echo.postMessage({name})`, the engine's
 * raw script-message round trip with an object payload, answered with a greeting: what the
 * program's command bridge is measured against. */
#include <gtk/gtk.h>
#include <string.h>
#include <webkit2/webkit2.h>

static const char first_page[] =
    "<!doctype html><html><head><style>html,body{margin:0;height:100%;background:#808080}"
    "</style></head><body></body></html>";

static gboolean answer_echo(WebKitUserContentManager* manager, JSCValue* message,
                            WebKitScriptMessageReply* reply, gpointer data) {
    (void)manager;
    (void)data;
    JSCValue* name = jsc_value_object_get_property(message, "name");
    char* text = jsc_value_to_string(name);
    char* greeting = g_strdup_printf("Hello, %s! You've been greeted from C!", text);
    JSCValue* answer = jsc_value_new_string(jsc_value_get_context(message), greeting);
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    g_free(greeting);
    g_free(text);
    g_object_unref(name);
    return TRUE;
}

static void serve_first_page(WebKitURISchemeRequest* request, gpointer data) {
    (void)data;
    GInputStream* stream =
        g_memory_input_stream_new_from_data(first_page, sizeof first_page - 1, NULL);
    webkit_uri_scheme_request_finish(request, stream, sizeof first_page - 1, "text/html");
    g_object_unref(stream);
}

static void go_on_once_loaded(WebKitWebView* view, WebKitLoadEvent event, gpointer url) {
    if (event != WEBKIT_LOAD_FINISHED) {
        return;
    }
    g_signal_handlers_disconnect_by_func(view, go_on_once_loaded, url);
    char* script = g_strdup_printf("location.href = \"%s\";", (const char*)url);
    webkit_web_view_evaluate_javascript(view, script, -1, NULL, NULL, NULL, NULL, NULL);
    g_free(script);
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    const gboolean two_step = argc > 1 && strcmp(argv[1], "two-step") == 0;
    const char* url = g_getenv("STARTUP_URL");
    url = url ? url : "about:blank";

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 600, 700);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "echo", NULL);
    g_signal_connect(content, "script-message-with-reply-received::echo", G_CALLBACK(answer_echo),
                     NULL);
    GtkWidget* view = g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, NULL);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

    if (two_step) {
        webkit_web_context_register_uri_scheme(webkit_web_view_get_context(WEBKIT_WEB_VIEW(view)),
                                               "bench", serve_first_page, NULL, NULL);
        g_signal_connect(view, "load-changed", G_CALLBACK(go_on_once_loaded), (gpointer)url);
        webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bench://localhost/");
    } else {
        webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url);
    }
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
