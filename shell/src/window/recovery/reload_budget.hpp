#pragma once
// How often a page may come back on its own after its content process ended.

#include <cstdint>
#include <deque>

namespace shell {

class ReloadBudget {
  public:
    static constexpr int reloads = 3;
    static constexpr std::int64_t window_us = 60'000'000;

    // Whether a reload at `now_us` (monotonic) stays within the budget; counts it when it does.
    bool spend(std::int64_t now_us);
    void refill() { spent_.clear(); }

  private:
    std::deque<std::int64_t> spent_;
};

// Waits between tries of an address that did not answer: 0.5 s, doubling, at most 5 s.
class RetryDelay {
  public:
    static constexpr unsigned first_ms = 500;
    static constexpr unsigned longest_ms = 5000;

    unsigned next_ms();
    void reset() { next_ = first_ms; }

  private:
    unsigned next_ = first_ms;
};

} // namespace shell
