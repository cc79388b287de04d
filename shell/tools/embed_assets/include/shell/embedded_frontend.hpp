#pragma once
// The front-end folder and window icon, compiled in by the build (shell_embed_frontend).

#include "shell/assets.hpp"
#include "shell/description.hpp"

#include <memory>

namespace shell::embedded {

// The one table for the whole process; read-only, so it is shared freely across threads.
std::shared_ptr<const shell::AssetProvider> builtin_assets();

// 32 × 32 straight RGBA, decoded from the icon PNG when the program was built.
shell::RawIcon default_window_icon();

} // namespace shell::embedded
