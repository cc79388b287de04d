#include "modules/event/file_drop.hpp"

#include "bridge_protocol/bridge_messages.hpp"
#include "modules/event/local_paths.hpp"

namespace shell {

namespace {

constexpr const char* uri_list = "text/uri-list";

bool offers_uri_list(GdkDragContext* drag) {
    // Atoms are interned, so equal names have the same value and comparing them is enough.
    const GdkAtom wanted = gdk_atom_intern_static_string(uri_list);
    for (GList* target = gdk_drag_context_list_targets(drag); target; target = target->next) {
        if (GDK_POINTER_TO_ATOM(target->data) == wanted) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> uris_of(GtkSelectionData* data) {
    std::vector<std::string> uris;
    if (gchar** list = gtk_selection_data_get_uris(data)) {
        for (gchar** uri = list; *uri; ++uri) {
            uris.emplace_back(*uri);
        }
        g_strfreev(list);
    }
    return uris;
}

} // namespace

FileDrop::FileDrop(const Application& app, WebviewWindow& window, const EventBus& events)
    : app_(app), events_(events), label_(window.label()), view_(retain(window.web_view())) {
    GObject* view = G_OBJECT(view_.get());
    handlers_ = {
        g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), this),
        g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), this),
        g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data), this),
        g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), this),
        g_signal_connect(view, "destroy", G_CALLBACK(on_destroy), this),
        g_signal_connect(view, "user-message-received", G_CALLBACK(on_page_message), this),
    };
}

FileDrop::~FileDrop() {
    detach();
}

// Runs from the destructor and from the view's "destroy" signal, whichever comes first; a second
// run finds nothing left to do. The idle source has to go because it holds a bare pointer to this
// object.
void FileDrop::detach() {
    if (pending_leave_ != 0) {
        g_source_remove(pending_leave_);
        pending_leave_ = 0;
    }
    if (view_) {
        for (gulong handler : handlers_) {
            g_signal_handler_disconnect(view_.get(), handler);
        }
    }
    handlers_.clear();
    drag_.reset();
    view_.reset();
}

// Our handlers run before the engine's; answering TRUE, or stopping the emission for the
// signals without an answer, keeps a file drag away from the engine altogether.
gboolean FileDrop::on_motion(GtkWidget* widget, GdkDragContext* drag, gint x, gint y, guint time,
                             gpointer data) {
    auto* self = static_cast<FileDrop*>(data);
    if (!self->is_current(drag)) {
        if (!offers_uri_list(drag)) {
            return FALSE;
        }
        if (!self->listened()) {
            // A drag out of the page itself (a link, a picture) is the engine's alone.
            if (gtk_drag_get_source_widget(drag) == nullptr) {
                self->begin(drag);
                self->stage_ = Stage::Engine;
            }
            return FALSE;
        }
        self->begin(drag);
        self->x_ = x;
        self->y_ = y;
        gtk_drag_get_data(widget, drag, gdk_atom_intern_static_string(uri_list), time);
    } else if (self->stage_ == Stage::NotFiles || self->stage_ == Stage::Engine) {
        return FALSE;
    } else if (self->stage_ == Stage::Files && (x != self->x_ || y != self->y_)) {
        self->x_ = x;
        self->y_ = y;
        self->send(drag_over_event, {{"position", self->position()}});
    }
    self->x_ = x;
    self->y_ = y;
    gdk_drag_status(drag, GDK_ACTION_COPY, time);
    return TRUE;
}

gboolean FileDrop::on_drop(GtkWidget*, GdkDragContext* drag, gint x, gint y, guint time,
                           gpointer data) {
    auto* self = static_cast<FileDrop*>(data);
    if (!self->is_current(drag) || self->stage_ == Stage::NotFiles) {
        return FALSE;
    }
    if (self->pending_leave_ != 0) {
        g_source_remove(self->pending_leave_);
        self->pending_leave_ = 0;
    }
    if (self->stage_ == Stage::Engine) {
        // The engine would say it took the files wherever they fall.
        const bool takes = self->page_takes_;
        if (!takes) {
            gtk_drag_finish(drag, FALSE, FALSE, time);
        }
        self->end();
        return !takes;
    }
    self->x_ = x;
    self->y_ = y;
    if (self->stage_ == Stage::Files) {
        self->finish_drop(drag, time);
    } else {
        self->stage_ = Stage::Dropping; // finished when the contents come
    }
    return TRUE;
}

void FileDrop::on_data(GtkWidget* widget, GdkDragContext* drag, gint, gint,
                       GtkSelectionData* selection, guint, guint time, gpointer data) {
    auto* self = static_cast<FileDrop*>(data);
    if (!self->is_current(drag) || self->stage_ == Stage::Engine) {
        return;
    }
    g_signal_stop_emission_by_name(widget, "drag-data-received");
    self->paths_ = local_paths(uris_of(selection));
    const bool files = !self->paths_.empty();
    if (self->stage_ == Stage::Dropping) {
        if (files) {
            self->finish_drop(drag, time);
        } else {
            gtk_drag_finish(drag, FALSE, FALSE, time);
            self->end();
        }
    } else if (self->stage_ == Stage::Asking) {
        self->stage_ = files ? Stage::Files : Stage::NotFiles;
        if (files) {
            self->send(drag_enter_event, {{"paths", self->paths_}, {"position", self->position()}});
        }
    }
}

void FileDrop::on_leave(GtkWidget* widget, GdkDragContext* drag, guint, gpointer data) {
    auto* self = static_cast<FileDrop*>(data);
    if (!self->is_current(drag)) {
        return;
    }
    if (self->stage_ == Stage::NotFiles) {
        self->end();
        return;
    }
    if (self->stage_ != Stage::Engine) {
        g_signal_stop_emission_by_name(widget, "drag-leave");
    }
    if (self->pending_leave_ == 0) {
        self->pending_leave_ = g_idle_add(
            [](gpointer data) -> gboolean {
                auto* self = static_cast<FileDrop*>(data);
                self->pending_leave_ = 0;
                if (self->stage_ == Stage::Files) {
                    self->send(drag_leave_event, nullptr);
                }
                self->end();
                return G_SOURCE_REMOVE;
            },
            self);
    }
}

gboolean FileDrop::on_page_message(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
    if (g_strcmp0(webkit_user_message_get_name(message), drop_answer_message) != 0) {
        return FALSE;
    }
    auto* self = static_cast<FileDrop*>(data);
    GVariant* takes = webkit_user_message_get_parameters(message);
    if (self->drag_ && self->stage_ == Stage::Engine && takes != nullptr &&
        g_variant_is_of_type(takes, G_VARIANT_TYPE_BOOLEAN)) {
        self->page_takes_ = g_variant_get_boolean(takes);
    }
    return TRUE;
}

void FileDrop::on_destroy(GtkWidget*, gpointer data) {
    static_cast<FileDrop*>(data)->detach();
}

void FileDrop::begin(GdkDragContext* drag) {
    if (pending_leave_ != 0) {
        g_source_remove(pending_leave_);
        pending_leave_ = 0;
        if (stage_ == Stage::Files) {
            send(drag_leave_event, nullptr);
        }
    }
    drag_ = retain(drag);
    stage_ = Stage::Asking;
    paths_.clear();
    page_takes_ = false;
}

void FileDrop::finish_drop(GdkDragContext* drag, guint time) {
    // The page that listened may have gone meanwhile: the drag source hears that nobody
    // took the files, instead of a success that put them nowhere, and whoever heard the drag
    // come in hears it leave.
    const bool taken = listened();
    if (taken) {
        send(drag_drop_event, {{"paths", paths_}, {"position", position()}});
    } else {
        send(drag_leave_event, nullptr);
    }
    gtk_drag_finish(drag, taken, FALSE, time);
    end();
}

bool FileDrop::listened() const {
    return events_.heard(drag_drop_event, label_);
}

void FileDrop::end() {
    drag_.reset();
    stage_ = Stage::Asking;
    paths_.clear();
}

void FileDrop::send(std::string_view event, nlohmann::json payload) const {
    events_.emit(app_, event, payload, label_);
}

nlohmann::json FileDrop::position() const {
    // GTK counts in logical pixels: at scale 2 the point (10, 20) is sent as (20, 40).
    const int scale = view_ ? gtk_widget_get_scale_factor(GTK_WIDGET(view_.get())) : 1;
    return {{"x", x_ * scale}, {"y", y_ * scale}};
}

} // namespace shell
