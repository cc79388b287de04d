/*
 * Detects a Linux kernel supplied by Windows from the word "microsoft" in the kernel's texts,
 * unless the process is in a Docker container. The judging functions work only on their arguments;
 * running_on_windows_host() reads the system and feeds them.
 */
#include "windows_host.hpp"

#include "shell/gobject.hpp"

#include <glib.h>
#include <string>

namespace opener {

namespace {
// The word must already be lower case. The size is passed along because a string_view need not end
// in a null byte.
bool mentions_lower_case(std::string_view text, std::string_view word) {
    shell::GString_ptr lower(g_ascii_strdown(text.data(), static_cast<gssize>(text.size())));
    return std::string_view(lower.get()).find(word) != std::string_view::npos;
}

// A file that cannot be read gives empty text, which simply counts as no sign.
std::string read_text(const char* path) {
    gchar* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path, &contents, &length, nullptr)) {
        return {};
    }
    shell::GString_ptr owned(contents);
    return std::string(contents, length);
}
} // namespace

bool is_windows_hosted(std::string_view kernel_release, std::string_view kernel_version,
                       bool in_docker) {
    // Containers share the host's kernel, so its texts would name Microsoft there too.
    return !in_docker && (mentions_lower_case(kernel_release, "microsoft") ||
                          mentions_lower_case(kernel_version, "microsoft"));
}

bool is_docker_container(bool dockerenv_exists, std::string_view cgroup) {
    return dockerenv_exists || cgroup.find("docker") != std::string_view::npos;
}

bool running_on_windows_host() {
    static const bool hosted = [] {
        const bool docker = is_docker_container(g_file_test("/.dockerenv", G_FILE_TEST_EXISTS),
                                                read_text("/proc/self/cgroup"));
        return is_windows_hosted(read_text("/proc/sys/kernel/osrelease"),
                                 read_text("/proc/version"), docker);
    }();
    return hosted;
}

} // namespace opener
