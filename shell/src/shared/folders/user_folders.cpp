#include "folders/user_folders.hpp"

#include "shell/file_descriptor.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {

namespace {

std::string below(const char* base, std::string_view identifier) {
    return std::string(base) + "/" + std::string(identifier);
}

// Reads errno, so it must be called right after the failing call, before another one can overwrite
// it.
Error failed(const std::string& what, const std::string& folder) {
    return Error{"cannot " + what + " " + folder + ": " + std::strerror(errno)};
}

} // namespace

UserFolders user_folders(std::string_view identifier) {
    UserFolders folders;
    folders.config = below(g_get_user_config_dir(), identifier);
    folders.data = below(g_get_user_data_dir(), identifier);
    folders.local_data = folders.data; // one and the same on this platform
    folders.cache = below(g_get_user_cache_dir(), identifier);
    folders.log = folders.local_data + "/logs";
    folders.state = below(g_get_user_state_dir(), identifier);
    return folders;
}

Result<void> keep_private(const std::string& folder) {
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
        return failed("make", folder);
    }
    const FileDescriptor open(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat info {};
    if (open.get() < 0 || ::fstat(open.get(), &info) != 0) {
        return failed("look at", folder);
    }
    // Only its owner may change a folder's mode; another's is left as it is.
    if (info.st_uid != ::geteuid() || (info.st_mode & 077) == 0) {
        return {};
    }
    if (::fchmod(open.get(), info.st_mode & 07700) != 0) {
        return failed("narrow the access to", folder);
    }
    return {};
}

} // namespace shell
