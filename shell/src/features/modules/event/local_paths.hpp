#pragma once

#include <string>
#include <vector>

namespace shell {

// The file names on this machine among the addresses of a URI list, in order: "file:" URIs
// without a host or naming this one. Others name nothing here and are left out.
std::vector<std::string> local_paths(const std::vector<std::string>& uris);

} // namespace shell
