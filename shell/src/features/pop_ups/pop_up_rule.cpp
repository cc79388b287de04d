/*
 * Lets a page open a window by spending the user's last unused input and counting open windows for
 * each opener.
 */
#include "pop_ups/pop_up_rule.hpp"

#include <utility>

namespace shell {

bool PopUpRule::may_hand_off(bool user_gesture) {
    return user_gesture && std::exchange(input_unused_, false);
}

bool PopUpRule::may_open(const std::string& opener, bool user_gesture) {
    // The bound is checked before the input is spent, so a refusal here leaves that press for a
    // later request.
    if (auto open = open_for_.find(opener);
        open != open_for_.end() && open->second >= most_open_per_opener) {
        return false;
    }
    return may_hand_off(user_gesture);
}

void PopUpRule::opened(const std::string& opener, const std::string& window) {
    opener_of_.insert_or_assign(window, opener);
    ++open_for_[opener];
}

void PopUpRule::closed(const std::string& window) {
    auto found = opener_of_.find(window);
    if (found == opener_of_.end()) {
        return;
    }
    if (auto open = open_for_.find(found->second); open != open_for_.end() && --open->second == 0) {
        open_for_.erase(open);
    }
    opener_of_.erase(found);
}

} // namespace shell
