/*
 * Checks which downloads count as the user's own without asking. A press opens an allowance,
 * navigations and responses record what it led to, and take_unasked spends the allowance on one
 * file. The tests play these events in order, without a browser.
 */
#include "downloads/download_requests.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace {

using shell::DownloadRequests;

// One navigation and its response; unasked is the answer expected from take_unasked for its
// address.
struct Arrival {
    const char* uri;
    bool user_gesture;
    bool activated;
    bool main_frame;
    bool unasked;
};

// Each case is one press of the user followed by the navigations it led to.
TEST(DownloadRequests, OnePressSavesAtMostOneFileAndFramesOnlyWhenActivatedThere) {
    struct Case {
        const char* what;
        std::vector<Arrival> arrivals;
    };
    // In the case of a frame's link after the page's own file, /b was activated by the user, yet
    // it is refused because /a has already used up the press.
    const Case cases[] = {
        {"a clicked link", {{"/a", true, true, true, true}}},
        {"a script's navigation after the click", {{"/a", true, false, true, true}}},
        {"a second file of the same click",
         {{"/a", true, true, true, true}, {"/b", true, true, true, false}}},
        {"frames the click's script made",
         {{"/a", true, false, false, false}, {"/b", true, false, false, false}}},
        {"a link activated in a frame", {{"/a", true, true, false, true}}},
        {"a frame's link after the page's own file",
         {{"/a", true, false, true, true}, {"/b", true, true, false, false}}},
        {"no gesture", {{"/a", false, true, true, false}}},
    };
    for (const auto& [what, arrivals] : cases) {
        DownloadRequests requests;
        requests.gesture_began();
        // The whole sequence is recorded before anything is taken, so a later navigation is known
        // by the time the first file is asked about. The takes then follow in the same order,
        // which decides which file gets the press.
        for (const Arrival& arrival : arrivals) {
            requests.navigation(arrival.uri, arrival.user_gesture, arrival.activated);
            requests.response(arrival.uri, arrival.main_frame);
        }
        for (const Arrival& arrival : arrivals) {
            EXPECT_EQ(requests.take_unasked(arrival.uri), arrival.unasked)
                << what << ": " << arrival.uri;
        }
    }
}

TEST(DownloadRequests, EachPressHasItsOwnFile) {
    DownloadRequests requests;
    requests.gesture_began();
    requests.navigation("/a", true, true);
    EXPECT_TRUE(requests.take_unasked("/a"));
    EXPECT_FALSE(requests.take_unasked("/a")); // the same navigation's second download
    // A new press restores the allowance, even for an address that has already used one.
    requests.gesture_began();
    requests.navigation("/a", true, true);
    EXPECT_TRUE(requests.take_unasked("/a"));
}

TEST(DownloadRequests, AGestureBeforeAnyPressOrAnUnknownAddressIsNoneOfTheUsers) {
    DownloadRequests requests;
    // The navigation claims a gesture, but no press was seen before it, so the claim does not
    // count.
    requests.navigation("/a", true, true);
    EXPECT_FALSE(requests.by_gesture("/a"));
    EXPECT_FALSE(requests.take_unasked("/a"));
    requests.gesture_began();
    EXPECT_FALSE(requests.take_unasked("/never-navigated"));
    // Not an activated link, and no response has come: by_gesture needs only the press and the
    // navigation's gesture flag.
    requests.navigation("/b", true, false);
    EXPECT_TRUE(requests.by_gesture("/b"));
}

TEST(DownloadRequests, TheLatestNavigationToAnAddressCounts) {
    DownloadRequests requests;
    requests.gesture_began();
    requests.navigation("/a", true, true);
    requests.navigation("/a", false, false); // a script's later visit to the same address
    EXPECT_FALSE(requests.take_unasked("/a"));
}

} // namespace
