#pragma once
// Files dragged onto a window become events for its pages instead of pages of their own:
//   "shell://drag-enter" {paths, position}  a drag carrying files came in
//   "shell://drag-over"  {position}         it moved
//   "shell://drag-drop"  {paths, position}  the files were dropped
//   "shell://drag-leave" null               it left without a drop
// Paths are local file names; positions are device pixels from the web view's top-left corner.
// Only while a page listens for the drop: otherwise the engine has the drag, and the page its
// own dragover and drop (an upload box, a file input). A drop that nothing takes (no page
// listens, or the page's document would not take it) is refused to the drag source, which
// then knows the files went nowhere. Drags that carry no files (text, links) stay with the
// engine.

#include "core_services/event_bus.hpp"
#include "shell/application.hpp"
#include "shell/gobject.hpp"

#include <gtk/gtk.h>
#include <string>
#include <vector>
#include <webkit2/webkit2.h>

namespace shell {

inline constexpr std::string_view drag_enter_event = "shell://drag-enter";
inline constexpr std::string_view drag_over_event = "shell://drag-over";
inline constexpr std::string_view drag_drop_event = "shell://drag-drop";
inline constexpr std::string_view drag_leave_event = "shell://drag-leave";

class FileDrop {
  public:
    // `app` and `events` must outlive this.
    FileDrop(const Application& app, WebviewWindow& window, const EventBus& events);
    FileDrop(const FileDrop&) = delete;
    FileDrop& operator=(const FileDrop&) = delete;
    ~FileDrop();

  private:
    enum class Stage {
        Asking,   // a drag offering a URI list came in; its contents are on their way
        Files,    // it carries files: the page was told
        NotFiles, // it carries none: the engine has it
        Dropping, // dropped before its contents came
        Engine,   // nobody listened for a drop as it came in: the engine has it
    };

    static gboolean on_motion(GtkWidget*, GdkDragContext* drag, gint x, gint y, guint time,
                              gpointer self);
    static gboolean on_drop(GtkWidget*, GdkDragContext* drag, gint x, gint y, guint time,
                            gpointer self);
    static void on_data(GtkWidget*, GdkDragContext* drag, gint x, gint y, GtkSelectionData* data,
                        guint info, guint time, gpointer self);
    static void on_leave(GtkWidget*, GdkDragContext* drag, guint time, gpointer self);
    static void on_destroy(GtkWidget*, gpointer self);
    static gboolean on_page_message(WebKitWebView*, WebKitUserMessage* message, gpointer self);

    bool is_current(GdkDragContext* drag) const { return drag_ && drag_.get() == drag; }
    void begin(GdkDragContext* drag);
    void finish_drop(GdkDragContext* drag, guint time);
    // Whether a page hears drops on this window now.
    bool listened() const;
    void end();
    void send(std::string_view event, nlohmann::json payload) const;
    nlohmann::json position() const;
    void detach();

    const Application& app_;
    const EventBus& events_;
    std::string label_;
    GRef<WebKitWebView> view_;
    std::vector<gulong> handlers_;

    GRef<GdkDragContext> drag_;
    Stage stage_ = Stage::Asking;
    std::vector<std::string> paths_;
    int x_ = 0;
    int y_ = 0;
    guint pending_leave_ = 0; // idle source; GTK reports a leave just before every drop
    bool page_takes_ = false; // what the document under an engine's drag said last
};

} // namespace shell
