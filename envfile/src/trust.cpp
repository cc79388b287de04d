#include "trust.hpp"

#include <unistd.h>

namespace envfile::detail {

namespace {

Reason foreign_owner(const struct stat& info) {
    if (info.st_uid != ::geteuid() && info.st_uid != 0) {
        return "it belongs to another user (uid " + std::to_string(info.st_uid) + ")";
    }
    return std::nullopt;
}

} // namespace

Result<Reason> untrusted_file_because(int fd, const struct stat& info,
                                      bool in_folder_others_may_add_to) {
    if (auto reason = foreign_owner(info)) {
        return reason;
    }
    auto writers = others_may_write(fd, info);
    if (!writers || writers.value()) {
        return writers;
    }
    if (in_folder_others_may_add_to && info.st_nlink > 1) {
        return Reason{"it has other names, in a folder that other users can write"};
    }
    return Reason{};
}

// A sticky folder (/tmp) lets others add names but not replace ours, and what they add is
// refused by the file's rules.
Result<Reason> untrusted_folder_because(int fd, const struct stat& info) {
    if (auto reason = foreign_owner(info)) {
        return reason;
    }
    if (info.st_mode & S_ISVTX) {
        return Reason{};
    }
    auto writers = others_may_write(fd, info);
    if (!writers || writers.value()) {
        return writers;
    }
    return others_may_write_what_is_made_in(fd, info);
}

Result<bool> others_may_add_names(int fd, const struct stat& info) {
    auto writers = others_may_write(fd, info);
    if (!writers) {
        return Error{writers.error()};
    }
    return writers.value().has_value();
}

} // namespace envfile::detail
