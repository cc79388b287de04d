#pragma once
// Whether this Linux runs hosted by Windows, where the Windows side should open addresses.

#include <string_view>

namespace opener {

// From the kernel's release and version texts and whether we run inside a Docker container.
bool is_windows_hosted(std::string_view kernel_release, std::string_view kernel_version,
                       bool in_docker);

// From whether /.dockerenv exists and the text of /proc/self/cgroup.
bool is_docker_container(bool dockerenv_exists, std::string_view cgroup);

// Read from the system once per run.
bool running_on_windows_host();

} // namespace opener
