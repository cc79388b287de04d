/*
 * Checks the words shown when a page asks for permissions, and the keys that tell the answers
 * apart. A PermissionAsk holds the kinds asked for and, for storage access, the embedded site that
 * asks; question, title and key are all worked out from it.
 */
#include "site_permissions/permission_kind.hpp"

#include <gtest/gtest.h>

namespace shell {
namespace {

using Kind = PermissionKind;

TEST(PermissionQuestion, NamesTheOriginAndEveryKindAsked) {
    struct Case {
        PermissionAsk ask;
        const char* question;
    };
    // Camera and microphone share one "use your", while the screen brings its own verb and so
    // starts a separate clause.
    const Case cases[] = {
        {{{Kind::Location}, {}}, "https://a.test wants to know your location"},
        {{{Kind::Camera, Kind::Microphone}, {}},
         "https://a.test wants to use your camera and microphone"},
        {{{Kind::ScreenCapture, Kind::Microphone}, {}},
         "https://a.test wants to see and record your screen and use your microphone"},
        {{{Kind::ClipboardRead}, {}},
         "https://a.test wants to read what you copied to the clipboard"},
        // The frame's own site asks, and the page it sits in is named beside it.
        {{{Kind::StorageAccess}, "ads.test"},
         "ads.test wants to use its cookies and site data while you use https://a.test"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(permission_question("https://a.test", c.ask), c.question);
    }
}

TEST(PermissionQuestion, TitleNamesWhatIsAskedShortly) {
    struct Case {
        std::vector<Kind> kinds;
        const char* title;
    };
    // The microphone is asked for first here, yet the title names the camera first. Screen and
    // microphone together get the general wording.
    const Case cases[] = {
        {{Kind::Location}, "Share your location?"},
        {{Kind::Microphone, Kind::Camera}, "Use your camera and microphone?"},
        {{Kind::ClipboardRead}, "Read your clipboard?"},
        {{Kind::ScreenCapture, Kind::Microphone}, "Allow access?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(permission_title({c.kinds, {}}), c.title);
    }
}

TEST(PermissionQuestion, StorageAccessIsKeptForEachEmbeddedSite) {
    const PermissionAsk ads{{Kind::StorageAccess}, "ads.test"};
    const PermissionAsk video{{Kind::StorageAccess}, "video.test"};
    // Two sites embedded in pages must not share an answer, so the storage key depends on the
    // site, while the camera key ignores it.
    EXPECT_NE(answer_key(Kind::StorageAccess, ads), answer_key(Kind::StorageAccess, video));
    EXPECT_EQ(answer_key(Kind::Camera, ads), "camera");
    EXPECT_EQ(permission_from_name("geolocation"), Kind::Location);
    EXPECT_EQ(permission_from_name("notifications"), std::nullopt);
}

} // namespace
} // namespace shell
