/*
 * Gives permission kinds their stored names, dialog titles and questions from one table. Camera
 * with microphone, and a frame asking for its own data, get wording of their own instead of the
 * table's.
 */
#include "site_permissions/permission_kind.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace shell {

namespace {

struct KindText {
    PermissionKind kind;
    std::string_view name;
    std::string_view wish;  // follows "ORIGIN wants to"
    std::string_view title; // of the dialog
};

// Each enumerator needs a row: text_of() dereferences its search result unchecked, so a kind
// without one would read past the array. The names are also keys in the answers file, so renaming
// one orphans the answers kept under it.
constexpr std::array<KindText, 7> kinds{{
    {PermissionKind::Location, "geolocation", "know your location", "Share your location?"},
    {PermissionKind::Camera, "camera", "use your camera", "Use your camera?"},
    {PermissionKind::Microphone, "microphone", "use your microphone", "Use your microphone?"},
    {PermissionKind::ScreenCapture, "display-capture", "see and record your screen",
     "Share your screen?"},
    {PermissionKind::ClipboardRead, "clipboard-read", "read what you copied to the clipboard",
     "Read your clipboard?"},
    {PermissionKind::PointerLock, "pointer-lock", "hide and lock your mouse pointer",
     "Lock your pointer?"},
    {PermissionKind::StorageAccess, "storage-access", "use its cookies and site data",
     "Share site data?"},
}};

const KindText& text_of(PermissionKind kind) {
    return *std::find_if(kinds.begin(), kinds.end(),
                         [kind](const KindText& text) { return text.kind == kind; });
}

bool asks_for(const PermissionAsk& ask, PermissionKind kind) {
    return std::find(ask.kinds.begin(), ask.kinds.end(), kind) != ask.kinds.end();
}

} // namespace

std::string_view permission_name(PermissionKind kind) {
    return text_of(kind).name;
}

std::optional<PermissionKind> permission_from_name(std::string_view name) {
    for (const KindText& text : kinds) {
        if (text.name == name) {
            return text.kind;
        }
    }
    return std::nullopt;
}

std::string permission_question(std::string_view origin, const PermissionAsk& ask) {
    if (asks_for(ask, PermissionKind::StorageAccess)) {
        // The frame asks for its own data: name it first, and the page it is embedded in.
        return ask.embedded_site + " wants to use its cookies and site data while you use " +
               std::string(origin);
    }
    std::string question = std::string(origin) + " wants to ";
    // The loop below would say "use your camera and use your microphone"; this pair reads shorter
    // as one phrase.
    if (asks_for(ask, PermissionKind::Camera) && asks_for(ask, PermissionKind::Microphone)) {
        return question + "use your camera and microphone";
    }
    for (std::size_t i = 0; i < ask.kinds.size(); ++i) {
        question += (i == 0 ? "" : " and ") + std::string(text_of(ask.kinds[i]).wish);
    }
    return question;
}

std::string permission_title(const PermissionAsk& ask) {
    if (ask.kinds.size() == 1) {
        return std::string(text_of(ask.kinds.front()).title);
    }
    if (ask.kinds.size() == 2 && asks_for(ask, PermissionKind::Camera) &&
        asks_for(ask, PermissionKind::Microphone)) {
        return "Use your camera and microphone?";
    }
    return "Allow access?";
}

// A frame of example.org gets the key "storage-access example.org", so an answer about one
// embedded site does not settle another's. The other kinds use their bare name.
std::string answer_key(PermissionKind kind, const PermissionAsk& ask) {
    std::string key(permission_name(kind));
    if (kind == PermissionKind::StorageAccess) {
        key += " " + ask.embedded_site;
    }
    return key;
}

} // namespace shell
