#include "entry_look.hpp"
#include "envfile/envfile.hpp"
#include "shell/file_descriptor.hpp"
#include "trust.hpp"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <utility>
#include <vector>

namespace envfile {

namespace {

namespace fs = std::filesystem;
using detail::Look;
using shell::FileDescriptor;

std::string describe(int error_number) {
    return std::generic_category().message(error_number);
}

struct Found {
    fs::path path;
    FileDescriptor file;
};

struct Search {
    std::optional<Found> found;
    Error error;
    bool refused = false;           // the one kind of failure worth telling the user about
    std::vector<std::string> notes; // entries passed over, worth a line each
};

Search refuse(Search& search, std::string why) {
    search.error = Error{std::move(why)};
    search.refused = true;
    return std::move(search);
}

Search fail(Search& search, std::string why) {
    search.error = Error{std::move(why)};
    return std::move(search);
}

bool holds_entry(int folder) {
    struct stat entry {};
    return ::fstatat(folder, file_name, &entry, AT_SYMLINK_NOFOLLOW) == 0;
}

// Walks up by each folder's own "..", judging every folder and the file on what was opened,
// never on a name that someone could point elsewhere in between.
Search search(const fs::path& start) {
    Search search;
    // The real path, so that the names we give follow the same folders as the walk by "..".
    std::error_code failure;
    auto dir = fs::canonical(start, failure);
    if (failure) {
        return fail(search, "cannot resolve " + start.string() + ": " + failure.message());
    }
    FileDescriptor folder(::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.is_open()) {
        return fail(search, "cannot open " + dir.string() + ": " + describe(errno));
    }
    for (;;) {
        struct stat folder_info {};
        if (::fstat(folder.get(), &folder_info) != 0) {
            return fail(search, "cannot examine " + dir.string() + ": " + describe(errno));
        }
        auto distrust = detail::untrusted_folder_because(folder.get(), folder_info);
        if (!distrust) {
            return fail(search, "cannot judge " + dir.string() + ": " + distrust.error());
        }
        if (distrust.value()) {
            std::string why = "not looking for " + std::string(file_name) + " in " + dir.string() +
                              " or above: " + *distrust.value();
            // Where there is nothing to load, there is nothing to tell the user.
            return holds_entry(folder.get()) ? refuse(search, std::move(why))
                                             : fail(search, std::move(why));
        }
        const auto candidate = dir / file_name;
        Look look = detail::look_at(folder.get(), folder_info, file_name);
        if (look.verdict == Look::Verdict::link) {
            look = detail::follow_link(folder.get(), folder_info, dir);
        } else if (look.verdict == Look::Verdict::not_regular) {
            look.why = "it is " + look.why;
        }
        switch (look.verdict) {
        case Look::Verdict::taken:
            search.found = Found{candidate, std::move(look.file)};
            return search;
        case Look::Verdict::refused:
            return refuse(search, "ignoring " + candidate.string() + ": " + look.why);
        case Look::Verdict::failed:
            return fail(search, candidate.string() + ": " + look.why);
        case Look::Verdict::not_regular:
            search.notes.push_back("skipping " + candidate.string() + ": " + look.why);
            break;
        case Look::Verdict::absent:
        case Look::Verdict::link:
            break;
        }
        FileDescriptor parent(::openat(folder.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat parent_info {};
        if (!parent.is_open() || ::fstat(parent.get(), &parent_info) != 0) {
            return fail(search, "cannot look above " + dir.string() + ": " + describe(errno));
        }
        if (parent_info.st_dev == folder_info.st_dev && parent_info.st_ino == folder_info.st_ino) {
            return fail(search, "no " + std::string(file_name) + " file in " + start.string() +
                                    " or above it");
        }
        folder = std::move(parent);
        dir = dir.parent_path();
    }
}

// At most one byte past the limit is read, so no file, however large or endless, is held
// whole.
Result<std::optional<std::string>> read_capped(const Found& found) {
    std::string content;
    char buffer[4096];
    while (content.size() <= largest_file) {
        const std::size_t room = largest_file + 1 - content.size();
        const ssize_t count =
            ::read(found.file.get(), buffer, room < sizeof buffer ? room : sizeof buffer);
        if (count == 0) {
            return std::optional<std::string>{std::move(content)};
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Error{"cannot read " + found.path.string() + ": " + describe(errno)};
        }
        content.append(buffer, static_cast<std::size_t>(count));
    }
    return std::optional<std::string>{};
}

struct Outcome {
    Outcome(Result<fs::path> result, bool refused = false, std::vector<std::string> notes = {})
        : result(std::move(result)), refused(refused), notes(std::move(notes)) {}

    Result<fs::path> result;
    bool refused;
    std::vector<std::string> notes;
};

Outcome load_from(const fs::path& start, Environment& env) {
    auto searched = search(start);
    if (!searched.found) {
        return {std::move(searched.error), searched.refused, std::move(searched.notes)};
    }
    Outcome outcome{Error{}, false, std::move(searched.notes)};
    const Found& found = *searched.found;
    auto content = read_capped(found);
    if (!content) {
        outcome.result = Error{content.error()};
        return outcome;
    }
    if (!content.value()) {
        outcome.result = Error{"ignoring " + found.path.string() + ": it is larger than " +
                               std::to_string(largest_file / 1024 / 1024) + " MiB"};
        outcome.refused = true;
        return outcome;
    }
    std::istringstream input(std::move(*content.value()));
    if (auto loaded = load(input, env); !loaded) {
        outcome.result = Error{found.path.string() + ": " + loaded.error()};
        return outcome;
    }
    outcome.result = found.path;
    return outcome;
}

// Whatever goes wrong, start-up goes on: a failure, even running out of memory, is a value.
template <typename Step> Outcome guarded(Step step) {
    try {
        return step();
    } catch (const std::exception& failure) {
        return {Error{std::string("cannot load ") + file_name + ": " + failure.what()}};
    }
}

} // namespace

Result<fs::path> find_nearest(const fs::path& start) {
    return guarded([&] {
               auto searched = search(start);
               if (!searched.found) {
                   return Outcome{std::move(searched.error)};
               }
               return Outcome{std::move(searched.found->path)};
           })
        .result;
}

Result<fs::path> load_nearest(const fs::path& start, Environment& env) {
    return guarded([&] { return load_from(start, env); }).result;
}

Result<fs::path> load_nearest() {
    auto outcome = guarded([] {
        std::error_code failure;
        auto cwd = fs::current_path(failure);
        if (failure) {
            return Outcome{Error{"cannot determine the working directory: " + failure.message()}};
        }
        ProcessEnvironment env;
        return load_from(cwd, env);
    });
    // The user may wonder why their settings are not used: what was passed over or refused
    // is worth a line each; a missing or malformed file, as ever, is not.
    for (const auto& note : outcome.notes) {
        std::fprintf(stderr, "%s\n", note.c_str());
    }
    if (outcome.refused) {
        std::fprintf(stderr, "%s\n", outcome.result.error().c_str());
    }
    return std::move(outcome.result);
}

} // namespace envfile
