#pragma once
// The thread that runs the event loop; the toolkit may be touched only there.

namespace shell {

void record_main_thread();
// True on the loop's thread, and on any thread before a loop has started.
bool on_main_thread();

} // namespace shell
