#include "downloads/waiting_allowance.hpp"

namespace shell {

bool WaitingAllowance::hold(std::uint64_t& held, std::uint64_t now) {
    const std::uint64_t others = total_ - held;
    if (now > most_per_download || now > most_per_window - others) {
        return false;
    }
    total_ = others + now;
    held = now;
    return true;
}

void WaitingAllowance::give_back(std::uint64_t& held) {
    total_ -= held;
    held = 0;
}

} // namespace shell
