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
#include <utility>

namespace envfile {

namespace {

namespace fs = std::filesystem;

std::string describe(int error_number) {
    return std::generic_category().message(error_number);
}

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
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

std::optional<std::string> foreign_owner(const struct stat& info) {
    if (info.st_uid != ::geteuid() && info.st_uid != 0) {
        return "it belongs to another user (uid " + std::to_string(info.st_uid) + ")";
    }
    return std::nullopt;
}

// Whether someone besides the user and root may change what the folder or file holds.
std::optional<std::string> writable_by_others(const struct stat& info) {
    if (info.st_mode & S_IWOTH) {
        return std::string("other users can write it");
    }
    if ((info.st_mode & S_IWGRP) && !is_private_group_of(info.st_gid, ::geteuid())) {
        return "members of group " + std::to_string(info.st_gid) + " can write it";
    }
    return std::nullopt;
}

// Entries reach the environment of every process we start (LD_PRELOAD among them), so a file
// that someone else could have written or put there is not taken.
std::optional<std::string> untrusted_file_because(const struct stat& info,
                                                  bool others_may_add_names) {
    if (auto reason = foreign_owner(info)) {
        return reason;
    }
    if (auto reason = writable_by_others(info)) {
        return reason;
    }
    // In a folder others may add to, a second name is how another user would plant one of
    // ours there.
    if (others_may_add_names && info.st_nlink > 1) {
        return std::string("it has other names, in a folder that other users can write");
    }
    return std::nullopt;
}

// Who may write a folder decides who may put a `.env` there. A sticky folder (/tmp) lets
// others add names but not replace ours, and what they add is refused by the file's test.
std::optional<std::string> untrusted_folder_because(const struct stat& info) {
    if (auto reason = foreign_owner(info)) {
        return reason;
    }
    if (info.st_mode & S_ISVTX) {
        return std::nullopt;
    }
    return writable_by_others(info);
}

bool others_may_add_names(const struct stat& folder) {
    return writable_by_others(folder).has_value();
}

struct Found {
    fs::path path;
    FileDescriptor file;
};

struct Search {
    std::optional<Found> found;
    Error error;
    bool refused = false; // the one kind of failure worth telling the user about
};

Search refuse(std::string why) {
    return {std::nullopt, Error{std::move(why)}, true};
}

Search fail(std::string why) {
    return {std::nullopt, Error{std::move(why)}, false};
}

// Walks up by each folder's own "..", judging every folder and the file on what was opened,
// never on a name that someone could point elsewhere in between.
Search search(const fs::path& start) {
    // The real path, so that the names we give follow the same folders as the walk by "..".
    std::error_code failure;
    auto dir = fs::canonical(start, failure);
    if (failure) {
        return fail("cannot resolve " + start.string() + ": " + failure.message());
    }
    FileDescriptor folder(::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) {
        return fail("cannot open " + dir.string() + ": " + describe(errno));
    }
    for (;;) {
        struct stat folder_info {};
        if (::fstat(folder.get(), &folder_info) != 0) {
            return fail("cannot examine " + dir.string() + ": " + describe(errno));
        }
        if (auto reason = untrusted_folder_because(folder_info)) {
            return refuse("not looking for " + std::string(file_name) + " in " + dir.string() +
                          " or above: " + *reason);
        }
        const auto candidate = dir / file_name;
        struct stat entry {};
        if (::fstatat(folder.get(), file_name, &entry, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISLNK(entry.st_mode)) {
                return refuse("ignoring " + candidate.string() + ": it is a symbolic link");
            }
            if (S_ISREG(entry.st_mode)) {
                // Not blocking: should it have become a pipe since, it is refused below.
                FileDescriptor file(
                    ::openat(folder.get(), file_name,
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
                if (file.get() < 0) {
                    return fail("cannot open " + candidate.string() + ": " + describe(errno));
                }
                struct stat info {};
                if (::fstat(file.get(), &info) != 0) {
                    return fail("cannot examine " + candidate.string() + ": " + describe(errno));
                }
                if (!S_ISREG(info.st_mode)) {
                    return fail(candidate.string() + " changed while it was opened");
                }
                if (auto reason = untrusted_file_because(info, others_may_add_names(folder_info))) {
                    return refuse("ignoring " + candidate.string() + ": " + *reason);
                }
                return {Found{candidate, std::move(file)}, Error{}, false};
            }
        } else if (const int cause = errno; cause != ENOENT) {
            return fail("cannot examine " + candidate.string() + ": " + describe(cause));
        }
        FileDescriptor parent(::openat(folder.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat parent_info {};
        if (parent.get() < 0 || ::fstat(parent.get(), &parent_info) != 0) {
            return fail("cannot look above " + dir.string() + ": " + describe(errno));
        }
        if (parent_info.st_dev == folder_info.st_dev && parent_info.st_ino == folder_info.st_ino) {
            return fail("no " + std::string(file_name) + " file in " + start.string() +
                        " or above it");
        }
        folder = std::move(parent);
        dir = dir.parent_path();
    }
}

Result<std::string> read_all(const Found& found) {
    std::string content;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(found.file.get(), buffer, sizeof buffer);
        if (count == 0) {
            return content;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Error{"cannot read " + found.path.string() + ": " + describe(errno)};
        }
        content.append(buffer, static_cast<std::size_t>(count));
    }
}

struct Outcome {
    Result<fs::path> result;
    bool refused = false;
};

Outcome load_from(const fs::path& start, Environment& env) {
    auto searched = search(start);
    if (!searched.found) {
        return {std::move(searched.error), searched.refused};
    }
    const Found& found = *searched.found;
    auto content = read_all(found);
    if (!content) {
        return {Error{content.error()}};
    }
    std::istringstream input(std::move(content).value());
    if (auto loaded = load(input, env); !loaded) {
        return {Error{found.path.string() + ": " + loaded.error()}};
    }
    return {found.path};
}

} // namespace

Result<fs::path> find_nearest(const fs::path& start) {
    auto searched = search(start);
    if (!searched.found) {
        return std::move(searched.error);
    }
    return std::move(searched.found->path);
}

Result<fs::path> load_nearest(const fs::path& start, Environment& env) {
    return load_from(start, env).result;
}

Result<fs::path> load_nearest() {
    std::error_code failure;
    auto cwd = fs::current_path(failure);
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
