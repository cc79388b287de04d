#pragma once
// Which downloads of one web view the user asked for. A press of a mouse button or key in the
// view begins a gesture, and the navigations the engine marks as the user's belong to the
// latest one. A gesture lets at most one download save without a question, and a frame's
// download counts only when the user activated a link or form in that frame: frames a script
// makes during the click ask first, however many there are.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace shell {

class DownloadRequests {
  public:
    void gesture_began();
    // `activated`: the navigation follows a link or a form the user activated.
    void navigation(const std::string& uri, bool user_gesture, bool activated);
    // The engine has the response to `uri`, for the window's own document or for a frame.
    void response(const std::string& uri, bool main_frame);
    // Whether the latest navigation to `uri` came from a gesture of the user.
    bool by_gesture(const std::string& uri) const;
    // Whether the download of `uri` may save without asking; spends its gesture's one if so.
    bool take_unasked(const std::string& uri);

  private:
    struct Navigation {
        std::string uri;
        std::uint64_t gesture; // 0: no gesture of the user
        bool activated;
        std::optional<bool> main_frame; // known once its response came
    };
    const Navigation* latest(const std::string& uri) const;

    std::deque<Navigation> recent_;
    std::uint64_t gesture_ = 0;
    std::uint64_t spent_ = 0; // the latest gesture that has saved its file
};

} // namespace shell
