#pragma once
// The thread that runs the event loop; the toolkit may be touched only there.

namespace shell {

void record_main_thread();
bool on_main_thread();

} // namespace shell
