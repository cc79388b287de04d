#include "envfile/envfile.hpp"

#include <cerrno>
#include <fstream>
#include <sys/stat.h>
#include <system_error>

namespace envfile {

namespace {

std::string describe(int error_number) {
    return std::generic_category().message(error_number);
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
    auto found = find_nearest(start);
    if (!found) {
        return found;
    }
    const auto& path = found.value();
    std::ifstream input(path, std::ios::binary);
    if (const int cause = errno; !input) {
        return Error{"cannot open " + path.string() + ": " + describe(cause)};
    }
    if (auto loaded = load(input, env); !loaded) {
        return Error{path.string() + ": " + loaded.error()};
    }
    return found;
}

Result<std::filesystem::path> load_nearest() {
    std::error_code failure;
    auto cwd = std::filesystem::current_path(failure);
    if (failure) {
        return Error{"cannot determine the working directory: " + failure.message()};
    }
    ProcessEnvironment env;
    return load_nearest(cwd, env);
}

} // namespace envfile
