#include "kit/main_thread.hpp"

#include <atomic>
#include <thread>

namespace shell {

namespace {
std::atomic<std::thread::id> main_thread_id{};
}

void record_main_thread() {
    main_thread_id = std::this_thread::get_id();
}

bool on_main_thread() {
    // Before a loop has started there is no other thread to hand work to.
    const std::thread::id main = main_thread_id.load();
    return main == std::thread::id() || main == std::this_thread::get_id();
}

} // namespace shell
