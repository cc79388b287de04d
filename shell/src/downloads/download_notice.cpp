/*
 * Keeps one desktop notification per DownloadNotice up to date over the session bus. progress(),
 * finished() and failed() word a summary and a body and pass them to show(), which sends them at
 * once or, while an earlier call is unanswered, parks them in State. The answer brings the id that
 * the next send passes back to replace the same notification, and then sends whatever was parked.
 * So one call at most is under way, and of the texts parked meanwhile only the latest is shown.
 */
#include "downloads/download_notice.hpp"

#include "shell/gobject.hpp"

#include <gio/gio.h>

namespace shell {

namespace {

std::string escaped(const std::string& text) {
    // Notification services may read the body as markup.
    const GString_ptr markup(g_markup_escape_text(text.c_str(), -1));
    return markup.get();
}

std::string quoted(const std::string& name) {
    return "\u201c" + name + "\u201d";
}

// Units are decimal: 1500000 bytes read as "1.5 MB".
std::string size_text(std::uint64_t bytes) {
    const GString_ptr text(g_format_size(bytes));
    return text.get();
}

} // namespace

struct DownloadNotice::State {
    std::string application;
    std::string desktop_entry;
    std::uint32_t id = 0; // the service's, once it has answered
    // True from the start of a call until its answer; show() parks instead of sending while it is
    // set.
    bool asking = false;
    // What to show once the service has answered: a second notification must not appear
    // beside the first because the first one's id was not known yet.
    GVariant_ptr waiting_hints;
    // These count only while waiting_hints is set.
    std::string waiting_summary, waiting_body;
};

namespace {

// Call it only when no call is under way. The pending call holds its own share of the state, so
// the answer finds it even if the DownloadNotice is gone by then.
void send(const std::shared_ptr<DownloadNotice::State>& state, const std::string& summary,
          const std::string& body, GVariant_ptr hints) {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    // `asking` is still false here, so the next show() simply tries again.
    if (!bus) {
        return;
    }
    const GRef<GDBusConnection> session = adopt(bus);
    state->asking = true;
    const char* no_actions[] = {nullptr};
    // An id of 0 asks for a new notification, any other replaces that one. Only the body is
    // escaped, as only it may be read as markup. The first -1 leaves the expiry to the service,
    // the second is the default call timeout.
    g_dbus_connection_call(
        session.get(), "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
        "org.freedesktop.Notifications", "Notify",
        g_variant_new("(susss^as@a{sv}i)", state->application.c_str(), state->id, "folder-download",
                      summary.c_str(), escaped(body).c_str(), no_actions, hints.get(), -1),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::shared_ptr<DownloadNotice::State>> held(
                static_cast<std::shared_ptr<DownloadNotice::State>*>(data));
            auto& state = **held;
            // Cleared before the parked text goes out, because send() sets it again for the new
            // call.
            state.asking = false;
            GVariant_ptr reply(
                g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
            if (!reply) {
                state.waiting_hints.reset(); // no service: nothing more to show
                return;
            }
            g_variant_get(reply.get(), "(u)", &state.id);
            if (state.waiting_hints) {
                // Moving the hints out empties the slot, so the next answer does not send the same
                // text again.
                send(*held, state.waiting_summary, state.waiting_body,
                     std::move(state.waiting_hints));
            }
        },
        new std::shared_ptr<DownloadNotice::State>(state));
}

} // namespace

DownloadNotice::DownloadNotice(std::string application, std::string desktop_entry)
    : state_(std::make_shared<State>()) {
    state_->application = std::move(application);
    state_->desktop_entry = std::move(desktop_entry);
}

DownloadNotice::~DownloadNotice() = default;

void DownloadNotice::progress(const std::string& name, double fraction, std::uint64_t bytes) {
    // A fraction of 0 counts as unknown and gives -1, which drops the percentage from both the
    // body and the hints. 0.426 is cut to 42; 0.004 gives 0 and still shows "0%".
    const int percent = fraction > 0 ? static_cast<int>(fraction * 100) : -1;
    std::string body = size_text(bytes) + " so far";
    if (percent >= 0) {
        body = std::to_string(percent) + "% \u2014 " + body;
    }
    show("Downloading " + quoted(name), body, "transfer", percent);
}

void DownloadNotice::finished(const std::string& name, const std::string& folder) {
    show("Download finished", quoted(name) + " is in " + folder, "transfer.complete", -1);
}

void DownloadNotice::failed(const std::string& name, const std::string& why) {
    show("Download failed", quoted(name) + " was not saved: " + why, "transfer.error", -1);
}

void DownloadNotice::show(const std::string& summary, const std::string& body, const char* category,
                          int percent) {
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "category", g_variant_new_string(category));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry",
                          g_variant_new_string(state_->desktop_entry.c_str()));
    if (percent >= 0) {
        g_variant_builder_add(&hints, "{sv}", "value", g_variant_new_int32(percent));
    }
    // Sinking the floating result makes `built` a full reference, which can stay parked after this
    // call returns.
    GVariant_ptr built(g_variant_ref_sink(g_variant_builder_end(&hints)));
    // Overwrites what was parked before: if 10%, 20% and the end all come during one call, only
    // the end is sent.
    if (state_->asking) {
        state_->waiting_summary = summary;
        state_->waiting_body = body;
        state_->waiting_hints = std::move(built);
        return;
    }
    send(state_, summary, body, std::move(built));
}

} // namespace shell
