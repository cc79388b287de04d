#pragma once

#include "envfile/envfile.hpp"

#include <optional>
#include <string>
#include <sys/stat.h>

namespace envfile::detail {

// Why something may not be trusted, in words for the user; nothing when it may.
using Reason = std::optional<std::string>;

// Whether anyone besides the user and root may write what `fd` opens (it may be an O_PATH
// descriptor): by its mode bits, its ACL, or a group that reaches someone else.
Result<Reason> others_may_write(int fd, const struct stat& info);

// Whether the folder's default ACL lets anyone besides the user and root write what is made
// in it, as a `.env` the user writes there later would be.
Result<Reason> others_may_write_what_is_made_in(int folder, const struct stat& info);

} // namespace envfile::detail
