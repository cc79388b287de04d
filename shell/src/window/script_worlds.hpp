#pragma once

namespace shell {

// The name of the shell's script world (ScriptWorld::Shell) in every top-level document: it
// shares the document but none of the page's script globals. What the shell itself runs in
// pages runs there, out of the reach of the page's scripts: the event bus's deliveries, which
// reach the page API through a DOM event.
inline constexpr const char* shell_world = "__shell_world";

} // namespace shell
