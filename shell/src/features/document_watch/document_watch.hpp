#pragma once
// Tells the application when a web view's document goes away: its main frame committed a new
// load, or the web view itself was destroyed. What a document registered (listeners, images)
// dies with it.

#include "shell/application.hpp"
#include "shell/gobject.hpp"

#include <functional>
#include <list>
#include <string>
#include <utility>
#include <webkit2/webkit2.h>

namespace shell {

class DocumentWatch {
  public:
    using Ended = std::function<void(const std::string& webview)>;

    explicit DocumentWatch(Ended ended) : ended_(std::move(ended)) {}
    DocumentWatch(const DocumentWatch&) = delete;
    DocumentWatch& operator=(const DocumentWatch&) = delete;
    ~DocumentWatch();

    // Main thread only, as the watching itself.
    void watch(WebviewWindow& window);

  private:
    struct Watched {
        DocumentWatch* owner;
        GRef<WebKitWebView> view;
        std::string label;
        gulong committed = 0;
        gulong destroyed = 0;
    };
    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer watched);
    static void on_destroy(GtkWidget* view, gpointer watched);
    void forget(Watched& watched);

    Ended ended_;
    std::list<Watched> watched_; // stable addresses: each is its signal handlers' data
};

} // namespace shell
