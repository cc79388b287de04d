#pragma once
// The link-opening extension: takes qualifying link clicks out of the web view and has the
// desktop open them, and lets page code open addresses and show files in the file manager.

#include "shell/module.hpp"

#include <memory>
#include <string>

namespace opener {

// The extension, registered as "opener". Its page script watches link clicks in top-level
// documents.
std::unique_ptr<shell::Module> make_link_opener();

// The page-API addition (window.__SHELL__.opener), for the description's page-API scripts.
std::string page_api_script();

} // namespace opener
