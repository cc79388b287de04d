#pragma once
// How much of the downloads waiting on one window's question is kept before the user
// answers. A page can frame endless files without a press; each keeps at most
// `most_per_download`, and all of one window's together `most_per_window`. A download past
// its share is dropped, its connection let go, and fetched anew if the user says Save.

#include <cstdint>

namespace shell {

class WaitingAllowance {
  public:
    static constexpr std::uint64_t most_per_download = 4 * 1024 * 1024;
    static constexpr std::uint64_t most_per_window = 16 * 1024 * 1024;

    // A download that keeps `held` so far now keeps `now`: counted, or false when that does
    // not fit, and then nothing changes.
    bool hold(std::uint64_t& held, std::uint64_t now);
    // What a download no longer keeps, or keeps no longer as waiting.
    void give_back(std::uint64_t& held);

  private:
    std::uint64_t total_ = 0;
};

} // namespace shell
