#pragma once
// The title of a window a page opened: where its page comes from first, so that a page of
// another site cannot pass for the application's own window, whatever title it gives itself.

#include <string>

namespace shell {

// "accounts.example — Sign in" for https on its usual port, else the origin in full
// ("http://127.0.0.1:8080 — Sign in"); built-in pages are "Built-in page — TITLE".
std::string pop_up_title(const std::string& address, const std::string& page_title);

} // namespace shell
