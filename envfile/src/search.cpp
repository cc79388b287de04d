#include "envfile/envfile.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace envfile {

namespace {

std::string describe(int error_number) {
    return std::generic_category().message(error_number);
}

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

// A group is the user's own when it is their primary group, bears their name and lists
// nobody else, as systems that give each user a group of their own set it up.
bool is_private_group_of(gid_t group, uid_t user) {
    const struct passwd* account = ::getpwuid(user);
    if (!account || account->pw_gid != group) {
        return false;
    }
    const std::string user_name = account->pw_name;
    const struct group* entry = ::getgrgid(group);
    if (!entry || user_name != entry->gr_name) {
        return false;
    }
    for (char** member = entry->gr_mem; *member; ++member) {
        if (user_name != *member) {
            return false;
        }
    }
    return true;
}

// Entries reach the environment of every process we start (LD_PRELOAD among them), so a file
// someone else could have written, such as one planted in a shared folder above the working
// directory, is not taken.
std::optional<std::string> untrusted_because(const struct stat& info) {
    const uid_t user = ::geteuid();
    if (info.st_uid != user && info.st_uid != 0) {
        return "it belongs to another user (uid " + std::to_string(info.st_uid) + ")";
    }
    if (info.st_mode & S_IWOTH) {
        return std::string("other users can write it");
    }
    if ((info.st_mode & S_IWGRP) && !is_private_group_of(info.st_gid, user)) {
        return "members of group " + std::to_string(info.st_gid) + " can write it";
    }
    return std::nullopt;
}

struct Outcome {
    Result<std::filesystem::path> result;
    bool refused = false;
};

Outcome load_from(const std::filesystem::path& start, Environment& env) {
    auto found = find_nearest(start);
    if (!found) {
        return {std::move(found)};
    }
    const auto& path = found.value();
    // Checked on the open file, so what is read is what was judged.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        return {Error{"cannot open " + path.string() + ": " + describe(errno)}};
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        return {Error{"cannot examine " + path.string() + ": " + describe(errno)}};
    }
    if (auto reason = untrusted_because(info)) {
        return {Error{"ignoring " + path.string() + ": " + *reason}, true};
    }
    std::string content;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count == 0) {
            break;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return {Error{"cannot read " + path.string() + ": " + describe(errno)}};
        }
        content.append(buffer, static_cast<std::size_t>(count));
    }
    std::istringstream input(std::move(content));
    if (auto loaded = load(input, env); !loaded) {
        return {Error{path.string() + ": " + loaded.error()}};
    }
    return {std::move(found)};
}

} // namespace

Result<std::filesystem::path> find_nearest(const std::filesystem::path& start) {
    std::error_code failure;
    auto dir = std::filesystem::absolute(start, failure).lexically_normal();
    if (failure) {
        return Error{"cannot resolve " + start.string() + ": " + failure.message()};
    }
    if (!dir.has_filename() && dir.has_relative_path()) {
        dir = dir.parent_path(); // "a/b/" names the same folder as "a/b"
    }
    for (;;) {
        auto candidate = dir / file_name;
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0) {
            if (S_ISREG(info.st_mode)) {
                return candidate;
            }
        } else if (const int cause = errno; cause != ENOENT) {
            return Error{"cannot examine " + candidate.string() + ": " + describe(cause)};
        }
        auto parent = dir.parent_path();
        if (parent == dir) {
            return Error{"no " + std::string(file_name) + " file in " + start.string() +
                         " or above it"};
        }
        dir = std::move(parent);
    }
}

Result<std::filesystem::path> load_nearest(const std::filesystem::path& start, Environment& env) {
    return load_from(start, env).result;
}

Result<std::filesystem::path> load_nearest() {
    std::error_code failure;
    auto cwd = std::filesystem::current_path(failure);
    if (failure) {
        return Error{"cannot determine the working directory: " + failure.message()};
    }
    ProcessEnvironment env;
    auto outcome = load_from(cwd, env);
    if (outcome.refused) {
        // The one failure worth a word: the user may wonder why their settings are not used.
        std::fprintf(stderr, "%s\n", outcome.result.error().c_str());
    }
    return std::move(outcome.result);
}

} // namespace envfile
