#pragma once

namespace shell {

// The script world of the shell's own side of every top-level document (ScriptWorld::Shell):
// the bridge's page side and what the shell delivers to pages run there, out of the page's
// reach.
inline constexpr const char* bridge_world = "__shell_bridge_world";

} // namespace shell
