#include "bridge_protocol/web_process_folder.hpp"

#include "shell/gobject.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <memory>
#include <unistd.h>

namespace shell {

namespace {

bool owned_by_user_or_root(const struct stat& status, uid_t user) {
    return status.st_uid == user || status.st_uid == 0;
}

constexpr mode_t others_write = S_IWGRP | S_IWOTH;

struct DirClose {
    void operator()(DIR* dir) const { closedir(dir); }
};
using Dir_ptr = std::unique_ptr<DIR, DirClose>;

// The folder opened without following a link at its last step, or why it cannot be.
Result<Dir_ptr> open_folder(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return Error{std::string("it cannot be opened: ") + std::strerror(errno)};
    }
    Dir_ptr dir(fdopendir(fd));
    if (!dir) {
        const int cause = errno;
        close(fd);
        return Error{std::string("it cannot be read: ") + std::strerror(cause)};
    }
    return dir;
}

std::optional<std::string> untrusted_entries(DIR* dir, uid_t user) {
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        struct stat status {};
        if (fstatat(dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            return name + " in it cannot be read: " + std::strerror(errno);
        }
        if (auto refusal = untrusted_entry(status, user)) {
            return name + " in it " + *refusal;
        }
    }
    return std::nullopt;
}

std::optional<std::string> untrusted_parents(const std::string& path, uid_t user) {
    GString_ptr parent(g_path_get_dirname(path.c_str()));
    while (true) {
        struct stat status {};
        if (lstat(parent.get(), &status) != 0) {
            return std::string("the folder ") + parent.get() +
                   " above it cannot be read: " + std::strerror(errno);
        }
        if (auto refusal = untrusted_parent(status, user)) {
            return std::string("the folder ") + parent.get() + " above it " + *refusal;
        }
        GString_ptr next(g_path_get_dirname(parent.get()));
        if (std::strcmp(next.get(), parent.get()) == 0) {
            return std::nullopt;
        }
        parent = std::move(next);
    }
}

} // namespace

std::optional<std::string> untrusted_folder(const struct stat& status, uid_t user) {
    if (!S_ISDIR(status.st_mode)) {
        return "it is not a folder";
    }
    if (!owned_by_user_or_root(status, user)) {
        return "it belongs to another user";
    }
    if ((status.st_mode & others_write) != 0) {
        return "others may write in it";
    }
    return std::nullopt;
}

std::optional<std::string> untrusted_entry(const struct stat& status, uid_t user) {
    if (S_ISLNK(status.st_mode)) {
        return "is a symbolic link";
    }
    if (S_ISDIR(status.st_mode)) {
        return "is a folder";
    }
    if (!S_ISREG(status.st_mode)) {
        return "is not a regular file";
    }
    if (!owned_by_user_or_root(status, user)) {
        return "belongs to another user";
    }
    if ((status.st_mode & others_write) != 0) {
        return "may be written by others";
    }
    return std::nullopt;
}

std::optional<std::string> untrusted_parent(const struct stat& status, uid_t user) {
    if (!S_ISDIR(status.st_mode)) {
        return "is not a folder";
    }
    if (!owned_by_user_or_root(status, user)) {
        return "belongs to another user";
    }
    if ((status.st_mode & others_write) != 0 && (status.st_mode & S_ISVTX) == 0) {
        return "lets others replace it";
    }
    return std::nullopt;
}

std::optional<std::string> untrusted_code_folder(const std::string& path, uid_t user) {
    auto dir = open_folder(path);
    if (!dir) {
        return dir.error();
    }
    struct stat status {};
    if (fstat(dirfd(dir.value().get()), &status) != 0) {
        return std::string("it cannot be read: ") + std::strerror(errno);
    }
    if (auto refusal = untrusted_folder(status, user)) {
        return refusal;
    }
    if (auto refusal = untrusted_entries(dir.value().get(), user)) {
        return refusal;
    }
    return untrusted_parents(path, user);
}

Result<std::string> web_process_folder() {
    GError_ptr error;
    GString_ptr program(g_file_read_link("/proc/self/exe", out(error)));
    if (!program) {
        return Error{std::string("cannot find the running program: ") + error->message};
    }
    GString_ptr folder(g_path_get_dirname(program.get()));
    GString_ptr name(g_path_get_basename(program.get()));
    const std::string expected =
        std::string(folder.get()) + "/../lib/" + name.get() + "/web-process";
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(expected.c_str(), nullptr),
                                                               &std::free);
    struct stat status {};
    if (!resolved || stat(resolved.get(), &status) != 0) {
        return Error{"the shell's web-process part is missing: no folder " + expected};
    }
    if (auto refusal = untrusted_code_folder(resolved.get(), geteuid())) {
        return Error{"the shell's web-process part in " + std::string(resolved.get()) +
                     " is not used: " + *refusal};
    }
    return std::string(resolved.get());
}

} // namespace shell
