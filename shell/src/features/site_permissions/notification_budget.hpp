#pragma once
// How many notifications one origin may show in one window, whatever documents of it come
// and go there: enough for any chat client or build page, but
// not a flood over the desktop (an allowed page once sent thousands in seconds).

#include <chrono>
#include <cstddef>
#include <deque>

namespace shell {

class NotificationBudget {
  public:
    using Clock = std::chrono::steady_clock;
    // Shown at once: a newer one closes the oldest.
    static constexpr std::size_t most_at_once = 20;
    // Shown in any minute: beyond, they are refused until the minute has passed.
    static constexpr std::size_t most_per_minute = 60;

    // Whether one more may be shown at `now`; counts it when it may.
    bool admit(Clock::time_point now);

  private:
    std::deque<Clock::time_point> recent_; // when each of the last minute's was shown
};

} // namespace shell
