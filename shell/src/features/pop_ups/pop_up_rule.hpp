#pragma once
// Browsers' rule for windows that pages open: only in answer to the user's own input, one
// for each key, button or touch press, and no more than a bound open at once for one opener.

#include <cstddef>
#include <map>
#include <string>

namespace shell {

class PopUpRule {
  public:
    // A chat client or a sign-in flow keeps a handful open; a page flooding the desktop more.
    static constexpr std::size_t most_open_per_opener = 20;

    // The user pressed a key, a button or touched a window of the application.
    void user_input() { input_unused_ = true; }
    // Whether `opener` may open a window now; `user_gesture` is the engine's word that the
    // navigation came from the user's input. Takes that input's one window when it may.
    bool may_open(const std::string& opener, bool user_gesture);
    // Hand-offs to the desktop (mailto: and the like) take the input but open no window here.
    bool may_hand_off(bool user_gesture);
    void opened(const std::string& opener, const std::string& window);
    void closed(const std::string& window);

  private:
    bool input_unused_ = false;
    std::map<std::string, std::string> opener_of_; // of each open window a page opened
    std::map<std::string, std::size_t> open_for_;  // by opener
};

} // namespace shell
