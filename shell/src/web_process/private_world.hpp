#pragma once
// The script world of the shell's own watchers in a page: page scripts can neither reach nor
// alter it (their prototypes are not this world's).

#include <webkit2/webkit-web-extension.h>

namespace shell {

WebKitScriptWorld* private_world();

} // namespace shell
