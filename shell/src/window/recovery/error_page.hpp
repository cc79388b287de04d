#pragma once
// The shell's own page for a window whose page could not be shown.

#include "shell/loading_look.hpp"

#include <string>
#include <string_view>

namespace shell {

// The error page and the address its button asks for. They live on the private scheme under
// a host of their own, so they never count as the application's built-in pages.
inline constexpr std::string_view error_page_uri = "app://shell/error";
inline constexpr std::string_view retry_uri = "app://shell/retry";

inline bool is_shell_page(std::string_view uri) {
    return uri.starts_with("app://shell/");
}

struct ErrorPageContent {
    std::string headline;
    std::string address; // what could not be shown, as the user asked for it
    std::string cause;
    std::string action;    // the button's label
    bool retrying = false; // the address is tried again on its own
};

// A whole HTML document; every text is escaped, and the page carries no script.
std::string render_error_page(const ErrorPageContent& content, const LoadingLook& look);

// What the page may do; it is sent as the page's Content-Security-Policy.
inline constexpr std::string_view error_page_policy =
    "default-src 'none'; style-src 'unsafe-inline'; form-action app://shell";

} // namespace shell
