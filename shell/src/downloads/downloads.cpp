/*
 * Saves what web views download into the user's download folder, under a name no file there has
 * yet. Each view carries a short record of its navigations, in which on_download_started() looks
 * up the download's address to tell a user's download from a page's. A Transfer, attached to its
 * WebKitDownload and deleted with it, then follows the signals: decide() picks a destination at
 * once or after asking, received() reports progress, and finished() moves the partial file to its
 * final name unless failed() came first.
 */
#include "downloads/downloads.hpp"

#include "downloads/download_names.hpp"
#include "downloads/download_notice.hpp"
#include "downloads/download_question.hpp"
#include "folders/directories.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <glib/gstdio.h>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace shell {

namespace {

constexpr const char* gestures_key = "shell-user-navigations";
constexpr const char* watched_key = "shell-downloads-watched";
constexpr const char* asking_key = "shell-download-question";
// Bounds each view's record: the 33rd navigation pushes out the first.
constexpr std::size_t remembered_navigations = 32;
// In microseconds, as g_get_monotonic_time() counts: one second between progress notices.
constexpr gint64 progress_interval = G_USEC_PER_SEC;
// Numbers 0 to 999 are tried for a name before the download is given up.
constexpr unsigned most_numbers = 1000;

// The addresses a view navigated to lately, and whether a click or key of the user asked.
using Navigations = std::deque<std::pair<std::string, bool>>;

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
    // A response decision carries no navigation action, and the cast below would not fit it.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        return FALSE;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    auto* seen = static_cast<Navigations*>(g_object_get_data(G_OBJECT(view), gestures_key));
    if (seen && request) {
        seen->emplace_back(webkit_uri_request_get_uri(request),
                           webkit_navigation_action_is_user_gesture(action));
        if (seen->size() > remembered_navigations) {
            seen->pop_front();
        }
    }
    return FALSE; // only watching: the engine's and others' decisions stand
}

// The newest entry for the address decides: after (a, true), (b, false), (a, false) a download of
// a counts as the page's own. An address missing from the record, or a view without one, counts as
// not asked for, so the user is questioned.
bool user_asked_for(WebKitWebView* view, const std::string& uri) {
    const auto* seen = static_cast<Navigations*>(g_object_get_data(G_OBJECT(view), gestures_key));
    if (!seen) {
        return false;
    }
    for (auto it = seen->rbegin(); it != seen->rend(); ++it) {
        if (it->first == uri) {
            return it->second;
        }
    }
    return false;
}

// Falls back to the whole address when no origin can be made from it or written out, so the dialog
// still names a source.
std::string origin_of(const std::string& uri) {
    WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(uri.c_str());
    if (!origin) {
        return uri;
    }
    const GString_ptr text(webkit_security_origin_to_string(origin));
    webkit_security_origin_unref(origin);
    return text ? text.get() : uri;
}

// Partial files being written now, so two downloads of one name never pick the same.
std::set<std::string>& partials_in_use() {
    static std::set<std::string> in_use;
    return in_use;
}

// Uses lstat, not stat, so a symbolic link whose target is gone still counts as taking the name.
bool exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// One download from its start to its end. `partial_` is set only once begin() has claimed a
// destination, which is how failed() and finished() know whether there is a file to deal with.
class Transfer {
  public:
    Transfer(Application::Impl& app, WebKitDownload* download, bool user_started)
        : app_(app), download_(download), user_started_(user_started),
          notice_(app.description.identity.product_name, app.description.identity.identifier) {}
    ~Transfer() { release_partial(); }

    // Settles the destination at once for a download the user started. One that needs the question
    // stays undecided until the dialog's answer calls begin() or quietly_cancel().
    void decide(const char* suggested) {
        name_ = safe_file_name(suggested ? suggested : "");
        folder_ = current_desktop_folders().download.value_or(std::string(g_get_home_dir()) +
                                                              "/Downloads");
        if (g_mkdir_with_parents(folder_.c_str(), 0755) != 0) {
            give_up("the download folder " + folder_ + " cannot be made: " + std::strerror(errno));
            return;
        }
        if (user_started_) {
            begin();
            return;
        }
        GtkWebviewWindow* window = window_of_download();
        // One question per window at a time: a page cannot bury the user in them.
        if (!window || g_object_get_data(G_OBJECT(window->gtk_window()), asking_key)) {
            quietly_cancel();
            return;
        }
        GtkWindow* gtk_window = window->gtk_window();
        g_object_set_data(G_OBJECT(gtk_window), asking_key, GINT_TO_POINTER(1));
        // Both are held while the dialog is up: the answer may come much later, even from the
        // window's own destruction, and must still be able to clear the mark on the window.
        const std::shared_ptr<WebKitDownload> held = retain(download_);
        const std::shared_ptr<GtkWindow> asked_on = retain(gtk_window);
        ask_to_save(
            gtk_window, origin_of(window->committed_uri()), name_, [held, asked_on](bool save) {
                g_object_set_data(G_OBJECT(asked_on.get()), asking_key, nullptr);
                // Looked up through the download instead of capturing `this`, since the download
                // decides how long the transfer lives.
                auto* self =
                    static_cast<Transfer*>(g_object_get_data(G_OBJECT(held.get()), transfer_key));
                if (!self) {
                    return;
                }
                if (save) {
                    self->begin();
                } else {
                    self->quietly_cancel();
                }
            });
    }

    void received() {
        const gint64 now = g_get_monotonic_time();
        // Data arriving at 5.0, 5.4 and 6.1 seconds is shown, skipped and shown. `last_shown_`
        // starts at 0, so the first data normally shows at once.
        if (now - last_shown_ < progress_interval) {
            return;
        }
        last_shown_ = now;
        notice_.progress(name_, webkit_download_get_estimated_progress(download_),
                         webkit_download_get_received_data_length(download_));
    }

    void failed(const GError* error) {
        // WebKit emits "finished" after "failed" as well; this flag makes finished() leave the
        // download alone.
        failed_ = true;
        if (partial_) {
            g_unlink(partial_->c_str());
        }
        // Cancelling ends up here too. After give_up() the user already has the reason, and a
        // quiet cancel is meant to show nothing.
        if (!cancelled_ && !g_error_matches(error, WEBKIT_DOWNLOAD_ERROR,
                                            WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
            notice_.failed(name_, error->message);
        }
    }

    void finished() {
        if (failed_ || !partial_) {
            return;
        }
        auto saved = move_into_place();
        if (!saved) {
            g_unlink(partial_->c_str());
            notice_.failed(name_, saved.error());
            return;
        }
        // Shows only the last part of the path: /home/user/Downloads gives "Downloads".
        const GString_ptr folder(g_filename_display_basename(folder_.c_str()));
        notice_.finished(saved.value(), folder.get());
    }

    static constexpr const char* transfer_key = "shell-transfer";

  private:
    // Gives nullptr when the download has no view or no open window shows it; decide() then
    // cancels, as there is no window to ask on.
    GtkWebviewWindow* window_of_download() const {
        WebKitWebView* view = webkit_download_get_web_view(download_);
        for (const auto& [label, window] : app_.windows) {
            if (window->web_view() == view) {
                return window.get();
            }
        }
        return nullptr;
    }

    // Takes the first number for which both the final name and its partial name are free, on disk
    // and among running downloads. The final name is not reserved and may be taken while data
    // arrives, so move_into_place() searches again.
    void begin() {
        for (unsigned n = 0; n < most_numbers; ++n) {
            const std::string final_path = folder_ + "/" + numbered_name(name_, n);
            const std::string partial = partial_name(final_path);
            if (exists(final_path) || exists(partial) || partials_in_use().contains(partial)) {
                continue;
            }
            // Claimed before WebKit creates the file: until then exists() cannot see it, and a
            // second download of the same name would pick it too.
            partials_in_use().insert(partial);
            partial_ = partial;
            const GString_ptr uri(g_filename_to_uri(partial.c_str(), nullptr, nullptr));
            webkit_download_set_allow_overwrite(download_, FALSE);
            webkit_download_set_destination(download_, uri.get());
            return;
        }
        give_up("no free name is left for it in " + folder_);
    }

    // The complete file takes the first free name; an existing file is never replaced.
    Result<std::string> move_into_place() {
        for (unsigned n = 0; n < most_numbers; ++n) {
            const std::string name = numbered_name(name_, n);
            const std::string final_path = folder_ + "/" + name;
            // RENAME_NOREPLACE checks and renames in one step, leaving no gap in which another
            // program's file could appear and be overwritten. EEXIST moves on to the next number;
            // any other error ends the search.
            if (renameat2(AT_FDCWD, partial_->c_str(), AT_FDCWD, final_path.c_str(),
                          RENAME_NOREPLACE) == 0) {
                struct stat info;
                // Takes execute permission off the saved file: 0755 & 0666 gives 0644. A mode
                // without execute bits is left as it is.
                if (stat(final_path.c_str(), &info) == 0 && (info.st_mode & 0111) != 0) {
                    g_chmod(final_path.c_str(), static_cast<int>(info.st_mode & 0666));
                }
                release_partial();
                return name;
            }
            if (errno != EEXIST) {
                return Error{std::strerror(errno)};
            }
        }
        return Error{"no free name is left for it in " + folder_};
    }

    // Shows the reason first; the cancel that follows keeps failed() silent, so the user gets one
    // message and not two.
    void give_up(const std::string& why) {
        notice_.failed(name_, why);
        quietly_cancel();
    }

    void quietly_cancel() {
        // Set before the cancel, so failed() sees it however soon the signal comes.
        cancelled_ = true;
        webkit_download_cancel(download_);
    }

    // Drops only the claim on the name; removing or renaming the file is left to failed(),
    // finished() and move_into_place().
    void release_partial() {
        if (partial_) {
            partials_in_use().erase(*partial_);
        }
    }

    Application::Impl& app_;
    WebKitDownload* download_; // owns this transfer
    bool user_started_;
    DownloadNotice notice_;
    std::string name_;
    std::string folder_;
    std::optional<std::string> partial_;
    gint64 last_shown_ = 0;
    bool failed_ = false;
    bool cancelled_ = false;
};

Transfer* transfer_of(WebKitDownload* download) {
    return static_cast<Transfer*>(g_object_get_data(G_OBJECT(download), Transfer::transfer_key));
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
    auto& app = *static_cast<Application::Impl*>(data);
    WebKitWebView* view = webkit_download_get_web_view(download);
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    // Without a view or an address there is no navigation to match, so the download counts as
    // started by the page.
    const bool user_started = view && uri && user_asked_for(view, uri);
    // Attached before the signals are connected, because their handlers use the Transfer without
    // checking that it is there.
    g_object_set_data_full(G_OBJECT(download), Transfer::transfer_key,
                           new Transfer(app, download, user_started),
                           [](gpointer transfer) { delete static_cast<Transfer*>(transfer); });
    g_signal_connect(download, "decide-destination",
                     G_CALLBACK(+[](WebKitDownload* self, const char* suggested) -> gboolean {
                         transfer_of(self)->decide(suggested);
                         // TRUE claims the decision even if no destination is set yet, as while
                         // the question is open.
                         return TRUE;
                     }),
                     nullptr);
    g_signal_connect(
        download, "received-data",
        G_CALLBACK(+[](WebKitDownload* self, guint64) { transfer_of(self)->received(); }), nullptr);
    g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload* self, GError* error) {
                         transfer_of(self)->failed(error);
                     }),
                     nullptr);
    g_signal_connect(download, "finished",
                     G_CALLBACK(+[](WebKitDownload* self) { transfer_of(self)->finished(); }),
                     nullptr);
}

} // namespace

// Call it once per window, before the view navigates: a second call would discard the record and
// connect on_decide_policy() twice. `app` must outlive the web context, whose handler keeps a bare
// pointer to it.
void watch_downloads(Application::Impl& app, GtkWebviewWindow& window) {
    WebKitWebView* view = window.web_view();
    g_object_set_data_full(G_OBJECT(view), gestures_key, new Navigations(),
                           [](gpointer seen) { delete static_cast<Navigations*>(seen); });
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    WebKitWebContext* context = webkit_web_view_get_context(view);
    // Views may share a context, and connecting once per window would then handle each download
    // several times.
    if (!g_object_get_data(G_OBJECT(context), watched_key)) {
        g_object_set_data(G_OBJECT(context), watched_key, GINT_TO_POINTER(1));
        g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), &app);
    }
}

} // namespace shell
