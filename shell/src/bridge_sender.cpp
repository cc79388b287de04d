/*
 * Finds which of several windows on the same page scripts sent a call, by the token its document
 * holds. A window that shares with no other is the answer at once, and a remembered token comes
 * next. Otherwise each sharing window is asked by script, and the answers, which arrive later,
 * work on one common Search that reports a single time.
 */
#include "bridge_sender.hpp"

#include "command_bridge.hpp"

#include <vector>

namespace shell {

namespace {

// Shares ownership of the remembered tokens, so an answer can still record one after the
// BridgeSenders that asked is gone.
struct Search {
    std::string token;
    BridgeSenders::Found found;
    std::shared_ptr<std::map<std::string, std::string>> known;
    std::size_t unanswered = 0;
    bool done = false;
};

// One for each window asked, freed by on_answer. Its window is held weakly, so that a pending
// question does not keep a closed window alive.
struct Question {
    std::shared_ptr<Search> search;
    std::weak_ptr<GtkWebviewWindow> window;
};

void on_answer(GObject* view, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Question> question(static_cast<Question*>(data));
    Search& search = *question->search;
    // Counted before anything can go wrong: a failed script or a closed window is an answer too,
    // or the search might never end.
    --search.unanswered;
    GError_ptr error;
    GRef<JSCValue> value = adopt(
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, out(error)));
    auto window = question->window.lock();
    if (!search.done && window && value && jsc_value_is_string(value.get())) {
        GString_ptr token(jsc_value_to_string(value.get()));
        (*search.known)[window->label()] = token.get();
        if (search.token == token.get()) {
            search.done = true;
            search.found(window);
            return;
        }
    }
    // Of three windows asked, two misses leave the count at 1; only the third brings it to 0 and
    // reports null.
    if (!search.done && search.unanswered == 0) {
        search.done = true;
        search.found(nullptr);
    }
}

} // namespace

void BridgeSenders::find(const ApplicationInterface& app,
                         const std::shared_ptr<GtkWebviewWindow>& owner, const std::string& token,
                         Found found) {
    std::vector<std::shared_ptr<GtkWebviewWindow>> sharing;
    for (const auto& window : app.open_windows()) {
        if (window->content_manager() == owner->content_manager()) {
            sharing.push_back(window);
        }
    }
    if (sharing.size() <= 1) {
        found(owner); // nothing else runs on these scripts
        return;
    }
    // A token not seen before matches nothing here and leads to the questions below, whose answers
    // are then remembered.
    for (const auto& window : sharing) {
        if (auto known = known_->find(window->label());
            known != known_->end() && known->second == token) {
            found(window);
            return;
        }
    }
    auto search = std::make_shared<Search>(Search{token, std::move(found), known_});
    search->unanswered = sharing.size();
    const std::string script = std::string("globalThis.") + bridge_token + " ?? null";
    for (const auto& window : sharing) {
        webkit_web_view_evaluate_javascript(window->web_view(), script.c_str(), -1, bridge_world,
                                            nullptr, nullptr, on_answer,
                                            new Question{search, window});
    }
}

} // namespace shell
