/*
 * Derives the web-process folder from the running program's own path and hands it out only once
 * its owner and mode have been checked. Each way to fail comes back as an error text that says
 * what was wrong.
 */
#include "bridge/web_process_folder.hpp"

#include "shell/gobject.hpp"

#include <cstdlib>
#include <glib.h>
#include <memory>
#include <unistd.h>

namespace shell {

std::optional<std::string> untrusted_folder(const struct stat& status, uid_t user) {
    if (!S_ISDIR(status.st_mode)) {
        return "it is not a folder";
    }
    if (status.st_uid != user && status.st_uid != 0) {
        return "it belongs to another user";
    }
    // One write bit for group or others is enough: mode 0755 passes, 0775 does not.
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return "others may write in it";
    }
    return std::nullopt;
}

Result<std::string> web_process_folder() {
    GError_ptr error;
    GString_ptr program(g_file_read_link("/proc/self/exe", out(error)));
    if (!program) {
        return Error{std::string("cannot find the running program: ") + error->message};
    }
    GString_ptr folder(g_path_get_dirname(program.get()));
    GString_ptr name(g_path_get_basename(program.get()));
    // For a program at /opt/demo/bin/demo this is /opt/demo/bin/../lib/demo/web-process.
    const std::string expected =
        std::string(folder.get()) + "/../lib/" + name.get() + "/web-process";
    // Resolving links first means that the folder checked below is the very path returned. The
    // result is null when the folder does not exist, and it comes from malloc, hence free.
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(expected.c_str(), nullptr),
                                                               &std::free);
    struct stat status {};
    if (!resolved || stat(resolved.get(), &status) != 0) {
        return Error{"the shell's web-process part is missing: no folder " + expected};
    }
    if (auto refusal = untrusted_folder(status, geteuid())) {
        return Error{"the shell's web-process part in " + std::string(resolved.get()) +
                     " is not used: " + *refusal};
    }
    return std::string(resolved.get());
}

} // namespace shell
