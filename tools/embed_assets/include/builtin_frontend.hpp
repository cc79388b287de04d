#pragma once
// The front-end folder and window icon, compiled in by the build (assistant_embed_frontend).

#include "shell/assets.hpp"
#include "shell/description.hpp"

#include <memory>

namespace assistant {

// The one table for the whole process; read-only, so it is shared freely across threads.
std::shared_ptr<const shell::AssetProvider> builtinAssets();

// 32 × 32 straight RGBA, decoded from the icon PNG when the program was built.
shell::RawIcon defaultWindowIcon();

} // namespace assistant
