#pragma once
// What a page can ask the user for, how each is named where answers are kept, and how the
// question reads in the dialog.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

enum class PermissionKind {
    Location,
    Camera,
    Microphone,
    ScreenCapture,
    ClipboardRead,
    PointerLock,
    StorageAccess,
};

// The name an answer is kept under, also the name pages query it by where one exists.
std::string_view permission_name(PermissionKind kind);
std::optional<PermissionKind> permission_from_name(std::string_view name);

// One request: what it asks for (a camera and a microphone may come together), and for
// storage access the site of the frame that wants its own data.
struct PermissionAsk {
    std::vector<PermissionKind> kinds;
    std::string embedded_site;
};

// "ORIGIN wants to use your camera and microphone"
std::string permission_question(std::string_view origin, const PermissionAsk& ask);

// A title short enough for any title bar: "Use your camera and microphone?"
std::string permission_title(const PermissionAsk& ask);

// The key an answer is kept under for one kind of an ask: storage access is remembered for
// each embedded site on its own.
std::string answer_key(PermissionKind kind, const PermissionAsk& ask);

} // namespace shell
