/*
 * Keeps the admission times of the last minute, oldest first; a refusal is not recorded and
 * prolongs no wait.
 */
#include "site_permissions/notification_budget.hpp"

namespace shell {

bool NotificationBudget::admit(Clock::time_point now) {
    while (!recent_.empty() && now - recent_.front() >= std::chrono::minutes(1)) {
        recent_.pop_front();
    }
    if (recent_.size() >= most_per_minute) {
        return false;
    }
    recent_.push_back(now);
    return true;
}

} // namespace shell
