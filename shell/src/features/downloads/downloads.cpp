#include "downloads/downloads.hpp"

#include "downloads/download_names.hpp"
#include "downloads/download_notice.hpp"
#include "downloads/download_question.hpp"
#include "downloads/download_requests.hpp"
#include "downloads/waiting_allowance.hpp"
#include "folders/directories.hpp"
#include "folders/user_folders.hpp"
#include "user_presses.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <glib/gstdio.h>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace shell {

namespace {

constexpr const char* requests_key = "shell-download-requests";
constexpr const char* watched_key = "shell-downloads-watched";
constexpr const char* popup_load_key = "shell-downloads-popup-load";
constexpr const char* allowance_key = "shell-downloads-waiting-allowance";
constexpr const char* fetched_anew_key = "shell-download-fetched-anew";
constexpr gint64 progress_interval = G_USEC_PER_SEC;
// Bounds each search for a free name: the plain name and then numbers 1 to 999.
constexpr unsigned most_numbers = 1000;

// Null for a view that watch_downloads has not set up. The view's data holds a shared_ptr on the
// heap, so an opener and its pop-ups can own one object together.
DownloadRequests* requests_of(WebKitWebView* view) {
    auto* held = static_cast<std::shared_ptr<DownloadRequests>*>(
        g_object_get_data(G_OBJECT(view), requests_key));
    return held ? held->get() : nullptr;
}

bool follows_activation(WebKitNavigationAction* action) {
    switch (webkit_navigation_action_get_navigation_type(action)) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
        return true;
    default:
        return false;
    }
}

void note_navigation(DownloadRequests& requests, WebKitNavigationPolicyDecision* decision) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(decision);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    if (request) {
        requests.navigation(webkit_uri_request_get_uri(request),
                            webkit_navigation_action_is_user_gesture(action),
                            follows_activation(action));
    }
}

// A response without content, or with an error status: nothing a user would keep as a file.
bool nothing_to_save(WebKitURIResponse* response) {
    // A status of 0 passes, so a response that carries no HTTP status can still be saved. 200 and
    // 206 pass as well, while 204, 304 and 404 do not.
    const guint status = webkit_uri_response_get_status_code(response);
    return status != 0 && (status < 200 || status >= 300 || status == 204 || status == 205);
}

// What the engine cannot show is saved instead, as browsers do: in the window's own document
// always (asking first when no gesture led there), in a frame only when the user led it there.
gboolean decide_response(DownloadRequests& requests, WebKitResponsePolicyDecision* decision) {
    WebKitURIRequest* request = webkit_response_policy_decision_get_request(decision);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (!uri) {
        return FALSE;
    }
    const bool main_frame = webkit_response_policy_decision_is_main_frame_main_resource(decision);
    // Recorded before the download is requested, because take_unasked looks at the frame kind when
    // the download starts.
    requests.response(uri, main_frame);
    if (webkit_response_policy_decision_is_mime_type_supported(decision) ||
        nothing_to_save(webkit_response_policy_decision_get_response(decision)) ||
        (!main_frame && !requests.by_gesture(uri))) {
        return FALSE;
    }
    webkit_policy_decision_download(WEBKIT_POLICY_DECISION(decision));
    return TRUE;
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
    DownloadRequests* requests = requests_of(view);
    if (!requests) {
        return FALSE;
    }
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
        // A pop-up's first load repeats its opener's request, noted there, without the gesture.
        if (g_object_steal_data(G_OBJECT(view), popup_load_key)) {
            // Stealing the mark also clears it, so the pop-up's later navigations are noted as
            // usual.
            return FALSE;
        }
        [[fallthrough]];
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        note_navigation(*requests, WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        return FALSE; // only watching: the engine's and others' decisions stand
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
        return decide_response(*requests, WEBKIT_RESPONSE_POLICY_DECISION(decision));
    }
    return FALSE;
}

void on_user_press(WebKitWebView* view, gpointer) {
    if (DownloadRequests* requests = requests_of(view)) {
        requests->gesture_began();
    }
}

// Text for the question. A URI that yields no origin, or an origin without a text form, is shown
// whole instead.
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

// Uses lstat so that a symbolic link counts as taken even when its target is missing.
bool exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// The chmod matters when the folder already exists: creating it would then leave its old mode in
// place.
bool make_private_folder(const std::string& path) {
    return g_mkdir_with_parents(path.c_str(), 0700) == 0 && g_chmod(path.c_str(), 0700) == 0;
}

// For a waiting file on another file system than the download folder; errno tells why not.
bool copy_without_replacing(const std::string& from, const std::string& to) {
    const GRef<GFile> source = adopt(g_file_new_for_path(from.c_str()));
    const GRef<GFile> target = adopt(g_file_new_for_path(to.c_str()));
    GError* error = nullptr;
    // Without the overwrite flag the copy fails if the target exists. That becomes EEXIST, so
    // move_into_place can go on to the next number just as after a failed rename; every other
    // failure becomes EIO.
    if (g_file_copy(source.get(), target.get(), G_FILE_COPY_NONE, nullptr, nullptr, nullptr,
                    &error)) {
        // A rename would have taken the source away, so the copy has to do it too.
        g_unlink(from.c_str());
        return true;
    }
    errno = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_EXISTS) ? EEXIST : EIO;
    g_error_free(error);
    return false;
}

// What the downloads waiting on `window`'s question may keep, shared by them all.
std::shared_ptr<WaitingAllowance> waiting_allowance_of(GtkWindow* window) {
    auto* held = static_cast<std::shared_ptr<WaitingAllowance>*>(
        g_object_get_data(G_OBJECT(window), allowance_key));
    if (!held) {
        held = new std::shared_ptr<WaitingAllowance>(std::make_shared<WaitingAllowance>());
        g_object_set_data_full(G_OBJECT(window), allowance_key, held, [](gpointer data) {
            delete static_cast<std::shared_ptr<WaitingAllowance>*>(data);
        });
    }
    return *held;
}

// Only a plain request can be made again; sending a form again would repeat what it did.
bool can_fetch_again(WebKitURIRequest* request) {
    const char* method = webkit_uri_request_get_http_method(request);
    return !method || g_str_equal(method, "GET");
}

class Transfer {
  public:
    Transfer(ApplicationInterface& app, WebKitDownload* download, bool user_started)
        : app_(app), download_(download), approved_(user_started), notice_(app.notifier()),
          last_shown_(g_get_monotonic_time()) {}
    ~Transfer() {
        stop_waiting();
        if (partial_ && !approved_) {
            g_unlink(partial_->c_str());
        }
        release_partial();
    }

    void decide(const char* suggested) {
        name_ = safe_file_name(suggested ? suggested : "");
        folder_ = current_desktop_folders().download.value_or(std::string(g_get_home_dir()) +
                                                              "/Downloads");
        if (g_mkdir_with_parents(folder_.c_str(), 0755) != 0) {
            give_up("the download folder " + folder_ + " cannot be made: " + std::strerror(errno));
            return;
        }
        GtkWebviewWindow* window = approved_ ? nullptr : window_of_download();
        if (!approved_ && !window) {
            quietly_cancel();
            return;
        }
        // An unasked file is fetched into a private folder while the question is open, so
        // that waiting files hold no connection the page's other files queue behind; only
        // the user's yes moves it into the download folder.
        // Engine: WebKitGTK 2.50 (seen with 2.50.6) keeps a download's connection open and
        // unread until its destination is set, and a server gets only a few connections;
        // this can go once a download waiting for its destination lets its connection go.
        if (!approved_ && !make_private_folder(waiting_folder())) {
            give_up("the folder " + waiting_folder() + " cannot be made: " + std::strerror(errno));
            return;
        }
        if (!begin() || approved_) {
            return;
        }
        allowance_ = waiting_allowance_of(window->gtk_window());
        const std::shared_ptr<WebKitDownload> held = retain(download_);
        ask_to_save(window->gtk_window(), origin_of(window->committed_uri()), name_,
                    [held](bool save) {
                        if (Transfer* self = static_cast<Transfer*>(
                                g_object_get_data(G_OBJECT(held.get()), transfer_key))) {
                            self->answered(save);
                        }
                    });
    }

    // A waiting download past its share is dropped. A download done within the first
    // interval says only that it is done; one that has all its bytes is about to say so.
    void received() {
        if (allowance_ &&
            !allowance_->hold(held_, webkit_download_get_received_data_length(download_))) {
            drop_while_waiting();
            return;
        }
        const gint64 now = g_get_monotonic_time();
        const double fraction = webkit_download_get_estimated_progress(download_);
        if (!approved_ || now - last_shown_ < progress_interval || fraction >= 1.0) {
            return;
        }
        last_shown_ = now;
        notice_.progress(name_, fraction, webkit_download_get_received_data_length(download_));
    }

    // Keeps the reason in failure_ for a later yes. Cancellations, whether made here or reported
    // by the engine as the user's, leave it empty and so bring no notice.
    void failed(const GError* error) {
        failed_ = true;
        if (partial_) {
            g_unlink(partial_->c_str());
        }
        if (!cancelled_ && !g_error_matches(error, WEBKIT_DOWNLOAD_ERROR,
                                            WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
            failure_ = error->message;
        }
        // A file still waiting on the question is told about once the user wants it.
        if (approved_ && failure_) {
            notice_.failed(name_, *failure_);
        }
    }

    void finished() {
        complete_ = true;
        // The engine reports "finished" after "failed" too, so a failed download must stop here.
        // An unapproved one stays in the waiting folder until answered calls this again.
        if (failed_ || !partial_ || !approved_) {
            return;
        }
        auto saved = move_into_place();
        if (!saved) {
            // The download itself succeeded but could not be put in place. The partial file is
            // dropped, so the notice that it was not saved holds.
            g_unlink(partial_->c_str());
            notice_.failed(name_, saved.error());
            return;
        }
        const GString_ptr folder(g_filename_display_basename(folder_.c_str()));
        notice_.finished(saved.value(), folder.get());
    }

    static constexpr const char* transfer_key = "shell-transfer";

  private:
    void answered(bool save) {
        stop_waiting();
        if (!save) {
            // The engine cannot cancel what has ended, or was dropped already.
            if (!complete_ && !failed_ && !cancelled_) {
                quietly_cancel();
            }
            if (partial_) {
                g_unlink(partial_->c_str());
                release_partial();
            }
            return;
        }
        approved_ = true;
        if (dropped_) {
            fetch_again();
        } else if (failure_) {
            notice_.failed(name_, *failure_);
        } else if (complete_) {
            finished();
        }
    }

    void stop_waiting() {
        if (allowance_) {
            allowance_->give_back(held_);
            allowance_.reset();
        }
    }

    // Past its share the file goes, and with it the connection, which the page's own
    // requests may need; Save fetches it anew.
    void drop_while_waiting() {
        stop_waiting();
        dropped_ = true;
        quietly_cancel();
        if (partial_) {
            g_unlink(partial_->c_str());
            release_partial();
        }
    }

    void fetch_again() {
        WebKitURIRequest* request = webkit_download_get_request(download_);
        WebKitWebView* view = webkit_download_get_web_view(download_);
        if (!request || !can_fetch_again(request)) {
            notice_.failed(name_, "the page's answer to a form was larger than " +
                                      std::to_string(WaitingAllowance::most_per_download >> 20) +
                                      " MiB, more than is kept while you are asked; send the "
                                      "form again to save it");
            return;
        }
        if (!view) {
            notice_.failed(name_, "the page that started it is gone");
            return;
        }
        // Ours until it ends: the engine's own reference may not last that long.
        WebKitDownload* again =
            webkit_web_view_download_uri(view, webkit_uri_request_get_uri(request));
        g_object_set_data(G_OBJECT(again), fetched_anew_key, GINT_TO_POINTER(1));
        g_signal_connect_after(again, "finished",
                               G_CALLBACK(+[](WebKitDownload* self) { g_object_unref(self); }),
                               nullptr);
    }

    GtkWebviewWindow* window_of_download() const {
        return app_.window_showing(webkit_download_get_web_view(download_));
    }

    // Lies in the application's cache folder, so an unapproved file does not show up among the
    // user's downloads.
    std::string waiting_folder() const {
        return user_folders(app_.description().identity.identifier).cache + "/waiting-downloads";
    }

    // Reserves a partial name and hands it to the engine. If "report.pdf" exists in the folder, n
    // = 1 gives "report (1).pdf" and the bytes go to "report (1).pdf.part".
    bool begin() {
        const std::string& into = approved_ ? folder_ : waiting_folder();
        for (unsigned n = 0; n < most_numbers; ++n) {
            const std::string final_path = into + "/" + numbered_name(name_, n);
            const std::string partial = partial_name(final_path);
            // The set covers a name that another transfer has chosen but whose file the engine has
            // not created yet.
            if (exists(final_path) || exists(partial) || partials_in_use().contains(partial)) {
                continue;
            }
            partials_in_use().insert(partial);
            partial_ = partial;
            const GString_ptr uri(g_filename_to_uri(partial.c_str(), nullptr, nullptr));
            // If a file of this name appears after the check above, the engine fails the download
            // instead of replacing it.
            webkit_download_set_allow_overwrite(download_, FALSE);
            webkit_download_set_destination(download_, uri.get());
            return true;
        }
        give_up("no free name is left for it in " + into);
        return false;
    }

    // The complete file takes the first free name; an existing file is never replaced.
    Result<std::string> move_into_place() {
        // Counts from 0 again, because the number begin chose was for the folder and the moment of
        // the start. A file fetched as "report (1).pdf.part" becomes "report.pdf" if that name is
        // free by now.
        for (unsigned n = 0; n < most_numbers; ++n) {
            const std::string name = numbered_name(name_, n);
            const std::string final_path = folder_ + "/" + name;
            // RENAME_NOREPLACE makes the check and the move one step, so a file created in between
            // is not overwritten. EXDEV means the two folders are on different file systems, where
            // only a copy works.
            if (renameat2(AT_FDCWD, partial_->c_str(), AT_FDCWD, final_path.c_str(),
                          RENAME_NOREPLACE) == 0 ||
                (errno == EXDEV && copy_without_replacing(*partial_, final_path))) {
                struct stat info;
                // A saved file must not be executable: mode 0755 becomes 0644.
                if (stat(final_path.c_str(), &info) == 0 && (info.st_mode & 0111) != 0) {
                    g_chmod(final_path.c_str(), static_cast<int>(info.st_mode & 0666));
                }
                // Empties partial_ as well, so neither the destructor nor a later step looks for
                // the old path.
                release_partial();
                return name;
            }
            // Only a taken name is worth another number; a full disk or a missing permission would
            // fail for each of them.
            if (errno != EEXIST) {
                return Error{std::strerror(errno)};
            }
        }
        return Error{"no free name is left for it in " + folder_};
    }

    // Tells the user even when the download was not approved, since without a place to write to
    // there will be no question.
    void give_up(const std::string& why) {
        notice_.failed(name_, why);
        quietly_cancel();
    }

    void quietly_cancel() {
        // Set before the cancel, because failed reads it to tell this cancellation from a real
        // error.
        cancelled_ = true;
        webkit_download_cancel(download_);
    }

    void release_partial() {
        if (partial_) {
            partials_in_use().erase(*partial_);
            partial_.reset();
        }
    }

    ApplicationInterface& app_;
    WebKitDownload* download_; // owns this transfer
    bool approved_;            // by a click of the user or their answer
    DownloadNotice notice_;
    std::string name_;
    std::string folder_;
    std::optional<std::string> partial_;
    gint64 last_shown_; // or when the download began
    std::optional<std::string> failure_;
    bool complete_ = false;
    bool failed_ = false;
    bool cancelled_ = false;
    // While it waits for the question: what it may keep, and what it keeps.
    std::shared_ptr<WaitingAllowance> allowance_;
    std::uint64_t held_ = 0;
    bool dropped_ = false; // past its share before the answer came
};

Transfer* transfer_of(WebKitDownload* download) {
    return static_cast<Transfer*>(g_object_get_data(G_OBJECT(download), Transfer::transfer_key));
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
    auto& app = *static_cast<ApplicationInterface*>(data);
    WebKitWebView* view = webkit_download_get_web_view(download);
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    DownloadRequests* requests = view ? requests_of(view) : nullptr;
    // A file fetched anew was saved by the user's answer.
    const bool user_started = g_object_get_data(G_OBJECT(download), fetched_anew_key) ||
                              (requests && uri && requests->take_unasked(uri));
    g_object_set_data_full(G_OBJECT(download), Transfer::transfer_key,
                           new Transfer(app, download, user_started),
                           [](gpointer transfer) { delete static_cast<Transfer*>(transfer); });
    g_signal_connect(download, "decide-destination",
                     G_CALLBACK(+[](WebKitDownload* self, const char* suggested) -> gboolean {
                         transfer_of(self)->decide(suggested);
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

// Sets up one view; app must outlive the view's web context, whose handler keeps its address. An
// opener that was itself never watched shares nothing, and the pop-up then starts with its own
// requests.
void watch_downloads(ApplicationInterface& app, GtkWebviewWindow& window, WebKitWebView* opener) {
    WebKitWebView* view = window.web_view();
    // A pop-up's gestures are its opener's: one click cannot save one file in each.
    auto* shared = opener ? static_cast<std::shared_ptr<DownloadRequests>*>(
                                g_object_get_data(G_OBJECT(opener), requests_key))
                          : nullptr;
    g_object_set_data_full(
        G_OBJECT(view), requests_key,
        new std::shared_ptr<DownloadRequests>(shared ? *shared
                                                     : std::make_shared<DownloadRequests>()),
        [](gpointer held) { delete static_cast<std::shared_ptr<DownloadRequests>*>(held); });
    // Without shared requests the opener's navigation was not noted for this view, so its first
    // load must be noted here and gets no mark.
    if (shared) {
        g_object_set_data(G_OBJECT(view), popup_load_key, GINT_TO_POINTER(1));
    }
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    watch_user_presses(view, on_user_press, nullptr);
    WebKitWebContext* context = webkit_web_view_get_context(view);
    // Views can share a context. A second handler on it would give each download another Transfer,
    // replacing the first and handling each signal twice.
    if (!g_object_get_data(G_OBJECT(context), watched_key)) {
        g_object_set_data(G_OBJECT(context), watched_key, GINT_TO_POINTER(1));
        g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), &app);
    }
}

} // namespace shell
