#pragma once
// Keeps content from elsewhere from sending a window's top-level document to built-in pages.

#include "assets/own_load_pass.hpp"

#include <string>
#include <webkit2/webkit2.h>

namespace shell {

// What the guard reads of its window at each decision, kept current by the window.
struct GuardedPage {
    const std::string& label;
    const OwnLoadPass& own_load;      // the window's own loads pass
    const std::string& committed_uri; // the document now shown
    const std::string& opener_uri;    // of the page that opened the window, if one did

    // What counts as the window's address until its first commit: for a window a page
    // opened, that page's; for any other, nothing.
    const std::string& uri_before_commit() const {
        return committed_uri.empty() ? opener_uri : committed_uri;
    }
};

// Refuses such navigations of `view` for as long as it lives; `page` must outlive it.
void guard_top_level_navigations(WebKitWebView* view, const GuardedPage& page);

} // namespace shell
