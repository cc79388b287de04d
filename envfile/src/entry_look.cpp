#include "entry_look.hpp"

#include "trust.hpp"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sstream>
#include <system_error>
#include <vector>

namespace envfile::detail {

namespace {

namespace fs = std::filesystem;

std::string describe(int error_number) {
    return std::generic_category().message(error_number);
}

Look verdict(Look::Verdict verdict, std::string why) {
    return {verdict, std::move(why), FileDescriptor{}};
}

std::string kind_of(mode_t mode) {
    switch (mode & S_IFMT) {
    case S_IFDIR:
        return "a folder";
    case S_IFIFO:
        return "a named pipe";
    case S_IFSOCK:
        return "a socket";
    case S_IFCHR:
    case S_IFBLK:
        return "a device";
    default:
        return "not a regular file";
    }
}

std::vector<std::string> components_of(const std::string& target) {
    std::vector<std::string> parts;
    std::istringstream input(target);
    for (std::string part; std::getline(input, part, '/');) {
        if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
    }
    return parts;
}

Result<std::string> link_target(int folder) {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlinkat(folder, ".env", buffer, sizeof buffer);
    if (length < 0) {
        return Error{"cannot read the link: " + describe(errno)};
    }
    if (static_cast<std::size_t>(length) >= sizeof buffer) {
        return Error{"its link is too long"};
    }
    return std::string(buffer, static_cast<std::size_t>(length));
}

} // namespace

Look look_at(int folder, const struct stat& folder_info, const char* name) {
    struct stat entry {};
    if (::fstatat(folder, name, &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) {
            return verdict(Look::Verdict::absent, "");
        }
        return verdict(Look::Verdict::failed, "cannot examine it: " + describe(errno));
    }
    if (S_ISLNK(entry.st_mode)) {
        return verdict(Look::Verdict::link, "");
    }
    if (!S_ISREG(entry.st_mode)) {
        return verdict(Look::Verdict::not_regular, kind_of(entry.st_mode));
    }
    // Not blocking: should it have become a pipe since, it is refused below.
    FileDescriptor file(
        ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.is_open()) {
        return verdict(Look::Verdict::failed, "cannot open it: " + describe(errno));
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        return verdict(Look::Verdict::failed, "cannot examine it: " + describe(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        return verdict(Look::Verdict::failed, "it changed while it was opened");
    }
    auto shared = others_may_add_names(folder, folder_info);
    if (!shared) {
        return verdict(Look::Verdict::failed, shared.error());
    }
    auto reason = untrusted_file_because(file.get(), info, shared.value());
    if (!reason) {
        return verdict(Look::Verdict::failed, reason.error());
    }
    if (reason.value()) {
        return verdict(Look::Verdict::refused, *reason.value());
    }
    return {Look::Verdict::taken, "", std::move(file)};
}

Look follow_link(int folder, const struct stat& folder_info, const fs::path& folder_path) {
    // The folder passed the folder rules, so only a sticky one lets others add a link here.
    auto shared = others_may_add_names(folder, folder_info);
    if (!shared) {
        return verdict(Look::Verdict::failed, shared.error());
    }
    if (shared.value()) {
        return verdict(Look::Verdict::refused,
                       "it is a symbolic link in a folder that other users can write");
    }
    auto target = link_target(folder);
    if (!target) {
        return verdict(Look::Verdict::failed, target.error());
    }
    const std::string& text = target.value();
    auto parts = components_of(text);
    const bool names_a_folder =
        parts.empty() || text.ends_with('/') || text.ends_with("/.") || parts.back() == "..";
    if (names_a_folder) {
        return verdict(Look::Verdict::not_regular,
                       "it links to " + (folder_path / text).lexically_normal().string() +
                           ", a folder");
    }
    const bool absolute = text.starts_with('/');
    fs::path shown = absolute ? fs::path("/") : folder_path;
    const std::string leads_to = "it links to " + (shown / text).lexically_normal().string();
    FileDescriptor dir(absolute ? ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)
                                : ::openat(folder, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat dir_info {};
    if (!dir.is_open() || ::fstat(dir.get(), &dir_info) != 0) {
        return verdict(Look::Verdict::failed,
                       "cannot open " + shown.string() + ": " + describe(errno));
    }
    const std::string file_name = parts.back();
    parts.pop_back();
    for (std::size_t step = 0;; ++step) {
        // The first folder of an absolute link is judged as those after it; a relative link
        // starts in the folder that was judged already.
        if (absolute || step > 0) {
            auto reason = untrusted_folder_because(dir.get(), dir_info);
            if (!reason) {
                return verdict(Look::Verdict::failed, reason.error());
            }
            if (reason.value()) {
                return verdict(Look::Verdict::refused,
                               "it links through " + shown.string() + ", and " + *reason.value());
            }
        }
        if (step == parts.size()) {
            break;
        }
        const std::string& part = parts[step];
        shown = (shown / part).lexically_normal();
        FileDescriptor next(
            ::openat(dir.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.is_open()) {
            const int cause = errno;
            struct stat entry {};
            if (::fstatat(dir.get(), part.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(entry.st_mode)) {
                return verdict(Look::Verdict::refused,
                               "it links through " + shown.string() + ", another symbolic link");
            }
            if (cause == ENOENT || cause == ENOTDIR) {
                return verdict(Look::Verdict::not_regular, leads_to + ", which does not exist");
            }
            return verdict(Look::Verdict::failed,
                           "cannot open " + shown.string() + ": " + describe(cause));
        }
        if (::fstat(next.get(), &dir_info) != 0) {
            return verdict(Look::Verdict::failed,
                           "cannot examine " + shown.string() + ": " + describe(errno));
        }
        dir = std::move(next);
    }
    Look found = look_at(dir.get(), dir_info, file_name.c_str());
    switch (found.verdict) {
    case Look::Verdict::absent:
        return verdict(Look::Verdict::not_regular, leads_to + ", which does not exist");
    case Look::Verdict::link:
        return verdict(Look::Verdict::refused, leads_to + ", another symbolic link");
    case Look::Verdict::not_regular:
        return verdict(Look::Verdict::not_regular, leads_to + ", " + found.why);
    case Look::Verdict::refused:
        return verdict(Look::Verdict::refused, leads_to + ", and " + found.why);
    case Look::Verdict::taken:
    case Look::Verdict::failed:
        break;
    }
    return found;
}

} // namespace envfile::detail
