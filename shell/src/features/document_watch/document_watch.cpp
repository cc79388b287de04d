/*
 * Calls `ended_` with a window's label whenever its view commits a new document or is destroyed.
 * Each watched view has an entry whose address is the data of both its signal handlers, so the
 * entry must stay in place until forget() or the destructor has disconnected them.
 */
#include "document_watch/document_watch.hpp"

namespace shell {

DocumentWatch::~DocumentWatch() {
    for (Watched& watched : watched_) {
        g_signal_handler_disconnect(watched.view.get(), watched.committed);
        g_signal_handler_disconnect(watched.view.get(), watched.destroyed);
    }
}

void DocumentWatch::watch(WebviewWindow& window) {
    Watched& watched =
        watched_.emplace_back(Watched{this, retain(window.web_view()), window.label()});
    watched.committed =
        g_signal_connect(watched.view.get(), "load-changed", G_CALLBACK(on_load_changed), &watched);
    watched.destroyed =
        g_signal_connect(watched.view.get(), "destroy", G_CALLBACK(on_destroy), &watched);
}

void DocumentWatch::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_COMMITTED) {
        auto* watched = static_cast<Watched*>(data);
        watched->owner->ended_(watched->label);
    }
}

void DocumentWatch::on_destroy(GtkWidget*, gpointer data) {
    auto* watched = static_cast<Watched*>(data);
    // Owner and label are copied out first, because forget() destroys the entry holding them.
    DocumentWatch* owner = watched->owner;
    const std::string label = watched->label;
    owner->forget(*watched);
    owner->ended_(label);
}

void DocumentWatch::forget(Watched& watched) {
    g_signal_handler_disconnect(watched.view.get(), watched.committed);
    g_signal_handler_disconnect(watched.view.get(), watched.destroyed);
    // Compares addresses, so exactly this entry goes, even if another has the same view or label.
    watched_.remove_if([&](const Watched& each) { return &each == &watched; });
}

} // namespace shell
