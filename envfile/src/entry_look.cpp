#include "entry_look.hpp"

#include "trust.hpp"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sstream>
#include <system_error>
#include <variant>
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

namespace {

// A folder reached on the way to a link's target, judged already.
struct Place {
    FileDescriptor dir;
    struct stat info {};
    fs::path shown;
};

// From `start` (shown as `shown`) through the folders `parts` names, judging each by the
// folder rules and following no link; the last folder, or what came of the walk instead.
std::variant<Place, Look> walk_folders(Place place, bool judge_start,
                                       const std::vector<std::string>& parts,
                                       const std::string& leads_to) {
    for (std::size_t step = 0;; ++step) {
        if (judge_start || step > 0) {
            auto reason = untrusted_folder_because(place.dir.get(), place.info);
            if (!reason) {
                return verdict(Look::Verdict::failed, reason.error());
            }
            if (reason.value()) {
                return verdict(Look::Verdict::refused, "it links through " + place.shown.string() +
                                                           ", and " + *reason.value());
            }
        }
        if (step == parts.size()) {
            return place;
        }
        const std::string& part = parts[step];
        place.shown = (place.shown / part).lexically_normal();
        FileDescriptor next(
            ::openat(place.dir.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.is_open()) {
            const int cause = errno;
            struct stat entry {};
            if (::fstatat(place.dir.get(), part.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(entry.st_mode)) {
                return verdict(Look::Verdict::refused, "it links through " + place.shown.string() +
                                                           ", another symbolic link");
            }
            if (cause == ENOENT || cause == ENOTDIR) {
                return verdict(Look::Verdict::not_regular, leads_to + ", which does not exist");
            }
            return verdict(Look::Verdict::failed,
                           "cannot open " + place.shown.string() + ": " + describe(cause));
        }
        if (::fstat(next.get(), &place.info) != 0) {
            return verdict(Look::Verdict::failed,
                           "cannot examine " + place.shown.string() + ": " + describe(errno));
        }
        place.dir = std::move(next);
    }
}

} // namespace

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
    const std::string leads_to = "it links to " + (folder_path / text).lexically_normal().string();
    auto parts = components_of(text);
    if (parts.empty() || text.ends_with('/') || text.ends_with("/.") || parts.back() == "..") {
        return verdict(Look::Verdict::not_regular, leads_to + ", a folder");
    }
    const std::string file_name = parts.back();
    parts.pop_back();
    // An absolute link starts at "/", judged as the folders after it; a relative one in the
    // folder that holds it, judged already.
    const bool absolute = text.starts_with('/');
    Place start;
    start.shown = absolute ? fs::path("/") : folder_path;
    start.dir = FileDescriptor(absolute ? ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)
                                        : ::openat(folder, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!start.dir.is_open() || ::fstat(start.dir.get(), &start.info) != 0) {
        return verdict(Look::Verdict::failed,
                       "cannot open " + start.shown.string() + ": " + describe(errno));
    }
    auto walked = walk_folders(std::move(start), absolute, parts, leads_to);
    if (auto* stopped = std::get_if<Look>(&walked)) {
        return std::move(*stopped);
    }
    const Place& last = std::get<Place>(walked);
    Look found = look_at(last.dir.get(), last.info, file_name.c_str());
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
