#include "window_memory/state_file.hpp"

#include "shell/file_descriptor.hpp"
#include "shell/gobject.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {

namespace {

Error failed(const std::string& what, const std::string& folder) {
    return Error{"cannot " + what + " " + folder + ": " + std::strerror(errno)};
}

// The folder open, or why it may not be used. Missing, it is made only when `make`.
Result<void> check_folder(const std::string& folder, bool make) {
    if (make && g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
        return failed("make", folder);
    }
    const FileDescriptor open(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat info {};
    if (open.get() < 0 || ::fstat(open.get(), &info) != 0) {
        return failed("open", folder);
    }
    if (info.st_uid != ::geteuid()) {
        return Error{folder + " belongs to another user"};
    }
    if ((info.st_mode & 077) != 0 && ::fchmod(open.get(), info.st_mode & 07700) != 0) {
        return failed("narrow the access to", folder);
    }
    return {};
}

bool may_be_read(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 022) == 0;
}

} // namespace

Result<void> private_state_folder(const std::string& folder) {
    return check_folder(folder, true);
}

std::optional<std::string> read_state_file(const std::string& path) {
    const GString_ptr folder(g_path_get_dirname(path.c_str()));
    if (!check_folder(folder.get(), false)) {
        return std::nullopt;
    }
    // Not blocking: a pipe in its place is opened at once, and refused below.
    const FileDescriptor file(
        ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !may_be_read(info)) {
        return std::nullopt;
    }
    // Never more than one byte over the size is read: that byte tells of a file too large.
    std::string text(most_state_file_bytes + 1, '\0');
    std::size_t filled = 0;
    while (filled < text.size()) {
        const ssize_t count = ::read(file.get(), text.data() + filled, text.size() - filled);
        if (count == 0) {
            break;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        filled += static_cast<std::size_t>(count);
    }
    if (filled > most_state_file_bytes) {
        return std::nullopt;
    }
    text.resize(filled);
    return text;
}

} // namespace shell
