#pragma once
// The one way past the rule on who may send a window's top-level document to built-in
// content: the window's own load, which no page asked for. It is tied to the address the
// shell loads, so that no other navigation, a page's or a frame's, can use it up or ride on
// it, and it lasts until the main frame's load of that address has committed or failed.
// Engine: WebKitGTK 2.50 (seen with 2.50.6) gives the navigation decision of the shell's own
// webkit_web_view_load_request() the same type, WEBKIT_NAVIGATION_TYPE_OTHER, as a page's
// script navigation, and does not say which frame navigates; this can go once a navigation
// action says that the application started it, and for which frame.

#include <optional>
#include <string>
#include <string_view>

namespace shell {

class OwnLoadPass {
  public:
    // The shell itself now loads `address`, as the engine writes it; an earlier load is over.
    void grant(std::string address) { address_ = std::move(address); }
    // Whether a navigation towards `target` is the shell's own load. The engine does not say
    // which frame a decision is for, so a frame sent to that very address is let through too;
    // built-in pages refuse to be shown in a frame.
    bool admits(std::string_view target) const { return address_ && *address_ == target; }
    // The main frame's load of `address` committed or failed.
    void load_ended(std::string_view address) {
        if (admits(address)) {
            address_.reset();
        }
    }

  private:
    std::optional<std::string> address_;
};

} // namespace shell
