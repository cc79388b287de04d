#pragma once
// The title of a window a page opened: where its page comes from first, so that a page of
// another site cannot pass for the application's own window, whatever title it gives itself.

#include <string>

namespace shell {

// "accounts.example — Sign in" for https on its usual port, else the origin in full
// ("http://127.0.0.1:8080 — Sign in"); built-in pages are "Built-in page — TITLE". A page
// with no origin of its own (about:blank, data:) is named by `creator`, the address of the
// document that made it; a blob: address names the origin it carries. Of a long host the
// end is kept (its registrable part), of the page's title only what shows on screen.
std::string pop_up_title(const std::string& address, const std::string& page_title,
                         const std::string& creator = {});

// Whether the page at `address` has an origin of its own to be named by (http, https and
// the program's built-in pages, not the shell's error page), so it can be a creator.
bool has_own_origin(const std::string& address);

} // namespace shell
