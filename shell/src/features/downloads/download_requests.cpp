/*
 * Numbers the user's gestures from 1 and ties recent navigations to them, so that a download can
 * be traced by its URI to the gesture behind it. A navigation has to be noted before its response,
 * which adds the frame kind to the newest entry for that URI; take_unasked then reads both.
 */
#include "downloads/download_requests.hpp"

#include <algorithm>

namespace shell {

namespace {

constexpr std::size_t remembered_navigations = 32;

} // namespace

void DownloadRequests::gesture_began() {
    ++gesture_;
}

void DownloadRequests::navigation(const std::string& uri, bool user_gesture, bool activated) {
    // A gesture the engine reports before any press reached us is none we can vouch for.
    recent_.push_back({uri, user_gesture ? gesture_ : 0, activated, std::nullopt});
    if (recent_.size() > remembered_navigations) {
        recent_.pop_front();
    }
}

void DownloadRequests::response(const std::string& uri, bool main_frame) {
    auto found = std::find_if(recent_.rbegin(), recent_.rend(),
                              [&](const Navigation& seen) { return seen.uri == uri; });
    if (found != recent_.rend()) {
        found->main_frame = main_frame;
    }
}

const DownloadRequests::Navigation* DownloadRequests::latest(const std::string& uri) const {
    auto found = std::find_if(recent_.rbegin(), recent_.rend(),
                              [&](const Navigation& seen) { return seen.uri == uri; });
    return found == recent_.rend() ? nullptr : &*found;
}

bool DownloadRequests::by_gesture(const std::string& uri) const {
    const Navigation* seen = latest(uri);
    return seen && seen->gesture != 0;
}

bool DownloadRequests::take_unasked(const std::string& uri) {
    const Navigation* seen = latest(uri);
    // Gestures are spent in order: once gesture 3 has saved a file, 1 to 3 are refused and 4 may
    // save one.
    if (!seen || seen->gesture == 0 || seen->gesture <= spent_) {
        return false;
    }
    // A frame kind not yet known is treated like a frame.
    if (!seen->activated && seen->main_frame != true) {
        return false;
    }
    spent_ = seen->gesture;
    return true;
}

} // namespace shell
