#include "write_rights.hpp"

#include <acl/libacl.h>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <memory>
#include <pwd.h>
#include <sys/acl.h>
#include <system_error>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace envfile::detail {

namespace {

struct AclFree {
    void operator()(void* acl) const { ::acl_free(acl); }
};
using Acl = std::unique_ptr<std::remove_pointer_t<acl_t>, AclFree>;
template <typename T> using AclQualifier = std::unique_ptr<T, AclFree>;

std::string user_named(uid_t user) {
    const struct passwd* account = ::getpwuid(user);
    if (!account) {
        return "user " + std::to_string(user);
    }
    return "user " + std::string(account->pw_name) + " (uid " + std::to_string(user) + ")";
}

std::string group_named(gid_t group) {
    const struct group* entry = ::getgrgid(group);
    if (!entry) {
        return "group " + std::to_string(group);
    }
    return "group " + std::string(entry->gr_name) + " (gid " + std::to_string(group) + ")";
}

// Nothing when the group is the user's own: their primary group, bearing their name, which
// lists nobody else and is nobody else's primary group, as systems that give each user a
// group of their own set it up. Otherwise what makes it reach others, maybe "" when it is
// plainly not the user's.
Reason how_group_reaches_others(gid_t group) {
    const uid_t user = ::geteuid();
    const struct passwd* account = ::getpwuid(user);
    if (!account || account->pw_gid != group) {
        return "";
    }
    const std::string user_name = account->pw_name;
    const struct group* entry = ::getgrgid(group);
    if (!entry || user_name != entry->gr_name) {
        return "";
    }
    for (char** member = entry->gr_mem; *member; ++member) {
        if (user_name != *member) {
            return ", and that group lists " + std::string(*member);
        }
    }
    // Root can write anything anyway, so only other accounts count.
    Reason shared;
    ::setpwent();
    while (const struct passwd* other = ::getpwent()) {
        if (other->pw_gid == group && other->pw_uid != user && other->pw_uid != 0) {
            shared = ", and that group is also the primary group of " + user_named(other->pw_uid);
            break;
        }
    }
    ::endpwent();
    return shared;
}

Reason group_reason(gid_t group, const std::string& what) {
    if (auto how = how_group_reaches_others(group)) {
        return "members of " + group_named(group) + " can write " + what + *how;
    }
    return std::nullopt;
}

bool grants_write(acl_entry_t entry) {
    acl_permset_t permissions = nullptr;
    return ::acl_get_permset(entry, &permissions) == 0 &&
           ::acl_get_perm(permissions, ACL_WRITE) == 1;
}

template <typename Id> Result<Id> qualifier_of(acl_entry_t entry) {
    AclQualifier<Id> id(static_cast<Id*>(::acl_get_qualifier(entry)));
    if (!id) {
        return Error{"cannot read an ACL entry: " + std::generic_category().message(errno)};
    }
    return *id;
}

// Who besides the user and root an ACL lets write. Named entries and the owning group are
// limited by the mask; `what` and `how` say what the ACL guards ("it", "by its ACL").
Result<Reason> acl_writers(acl_t acl, gid_t owning_group, const std::string& what,
                           const std::string& how) {
    std::vector<acl_entry_t> entries;
    bool mask_writes = true; // an ACL without a mask limits nothing
    acl_entry_t entry = nullptr;
    for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl, which, &entry) == 1;
         which = ACL_NEXT_ENTRY) {
        acl_tag_t tag = ACL_UNDEFINED_TAG;
        ::acl_get_tag_type(entry, &tag);
        if (tag == ACL_MASK) {
            mask_writes = grants_write(entry);
        } else {
            entries.push_back(entry);
        }
    }
    const uid_t user = ::geteuid();
    for (acl_entry_t e : entries) {
        if (!grants_write(e)) {
            continue;
        }
        acl_tag_t tag = ACL_UNDEFINED_TAG;
        ::acl_get_tag_type(e, &tag);
        if (tag == ACL_OTHER) {
            return Reason{"other users can write " + what};
        }
        if (!mask_writes) {
            continue;
        }
        if (tag == ACL_GROUP_OBJ) {
            if (auto reason = group_reason(owning_group, what)) {
                return reason;
            }
        } else if (tag == ACL_USER) {
            auto named = qualifier_of<uid_t>(e);
            if (!named) {
                return Error{named.error()};
            }
            if (named.value() != user && named.value() != 0) {
                return Reason{user_named(named.value()) + " can write " + what + " " + how};
            }
        } else if (tag == ACL_GROUP) {
            auto named = qualifier_of<gid_t>(e);
            if (!named) {
                return Error{named.error()};
            }
            if (auto reason = group_reason(named.value(), what + " " + how)) {
                return reason;
            }
        }
    }
    return Reason{};
}

bool opened_as_path_only(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_PATH);
}

// The ACL of what `fd` opens. A descriptor opened only as a path has no ACL calls of its own,
// so its /proc name reaches the very same inode. Where the file system keeps no ACLs, the
// mode bits are the whole story.
Result<Acl> acl_of(int fd, const struct stat& info, acl_type_t type) {
    Acl acl;
    if (type == ACL_TYPE_ACCESS && !opened_as_path_only(fd)) {
        acl.reset(::acl_get_fd(fd));
    } else {
        const std::string name = "/proc/self/fd/" + std::to_string(fd);
        acl.reset(::acl_get_file(name.c_str(), type));
    }
    if (!acl) {
        if (errno != ENOTSUP) {
            return Error{"cannot read its ACL: " + std::generic_category().message(errno)};
        }
        acl.reset(type == ACL_TYPE_ACCESS ? ::acl_from_mode(info.st_mode) : ::acl_init(0));
        if (!acl) {
            return Error{"cannot judge its mode: " + std::generic_category().message(errno)};
        }
    }
    return acl;
}

} // namespace

Result<Reason> others_may_write(int fd, const struct stat& info) {
    auto acl = acl_of(fd, info, ACL_TYPE_ACCESS);
    if (!acl) {
        return Error{acl.error()};
    }
    return acl_writers(acl.value().get(), info.st_gid, "it", "by its ACL");
}

Result<Reason> others_may_write_what_is_made_in(int folder, const struct stat& info) {
    auto acl = acl_of(folder, info, ACL_TYPE_DEFAULT);
    if (!acl) {
        return Error{acl.error()};
    }
    // What is made here belongs to the folder's group when the folder is set-group-ID, and to
    // its maker's otherwise.
    const gid_t group = (info.st_mode & S_ISGID) ? info.st_gid : ::getegid();
    return acl_writers(acl.value().get(), group, "what is made in it", "by its default ACL");
}

} // namespace envfile::detail
