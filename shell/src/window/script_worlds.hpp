#pragma once

namespace shell {

// The script world of the shell's own side of every top-level document (ScriptWorld::Shell):
// what the shell delivers to pages runs there, out of the reach of the page's scripts.
inline constexpr const char* bridge_world = "__shell_bridge_world";

} // namespace shell
