#pragma once
// Finds the nearest `.env` file and loads its entries into an environment, keeping variables
// that are already set. Stand-alone: knows nothing of the shell or the program, and shares
// only the shell's header-only Result.

#include <cstddef>
#include <filesystem>
#include <istream>
#include <optional>
#include <shell/result.hpp>
#include <string>

namespace envfile {

inline constexpr const char* file_name = ".env";

// A larger `.env` is refused, after reading no more than this and one byte.
inline constexpr std::size_t largest_file = 1024 * 1024;

// Where entries are looked up and stored, so that loading can run against something other
// than the process environment.
class Environment {
  public:
    virtual ~Environment() = default;
    // The value, or nothing when the variable is unset or its value is not valid UTF-8.
    virtual std::optional<std::string> get(const std::string& name) const = 0;
    // False when the value could not be stored.
    virtual bool set(const std::string& name, const std::string& value) = 0;
};

// The process environment (getenv / setenv). Not thread-safe, like the C functions beneath it.
class ProcessEnvironment final : public Environment {
  public:
    std::optional<std::string> get(const std::string& name) const override;
    bool set(const std::string& name, const std::string& value) override;
};

using shell::Error;
using shell::Result;

// The `.env` in `start` or the nearest ancestor that has one as a regular file, or as a
// symbolic link to one. Fails when there is none, or when an entry cannot be examined (then
// the search stops there rather than reaching past it). Someone else could have put a link,
// or a folder they may write, in the way, so the search stops at the first folder that
// another user owns or may write (by its mode bits, its ACL or a group that reaches anyone
// else), or whose default ACL lets them write what is made in it (a sticky one such as /tmp
// aside), and follows a link only where every folder it
// passes through passes that test, the file it reaches passes the file's, and it leads to no
// second link; a link in a sticky folder is not followed.
Result<std::filesystem::path> find_nearest(const std::filesystem::path& start);

// Reads entries from `input` and applies each before reading the next; a variable that `env`
// already has keeps its value. Stops at the first entry that cannot be read or parsed, keeping
// the ones applied before it. Throws nothing.
Result<void> load(std::istream& input, Environment& env);

// find_nearest(start), then load() that file into `env`, read from the very file that was
// judged. Yields the file's path when it was loaded to its end. A file that another user owns
// or that others may write (or, in a folder others may write, that has a second name), or
// one larger than `largest_file`, is refused, and the search does not go past it. Throws
// nothing.
Result<std::filesystem::path> load_nearest(const std::filesystem::path& start, Environment& env);

// The same, from the working directory into the process environment. On standard error, one
// line each names an entry passed over for not being a regular file, and a refused file, or a
// refused folder that holds a `.env` entry, with why; otherwise it says nothing.
Result<std::filesystem::path> load_nearest();

} // namespace envfile
