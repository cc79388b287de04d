/*
 * Counts reloads in a sliding window and doubles retry waits up to a cap.
 */
#include "recovery/reload_budget.hpp"

#include <algorithm>

namespace shell {

bool ReloadBudget::spend(std::int64_t now_us) {
    while (!spent_.empty() && now_us - spent_.front() >= window_us) {
        spent_.pop_front();
    }
    if (spent_.size() >= static_cast<std::size_t>(reloads)) {
        // A refused reload is not recorded, so refusals never prolong the wait.
        return false;
    }
    spent_.push_back(now_us);
    return true;
}

unsigned RetryDelay::next_ms() {
    const unsigned now = next_;
    next_ = std::min(next_ * 2, longest_ms);
    return now;
}

} // namespace shell
