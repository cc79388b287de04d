/*
 * Answers the path commands by passing checked arguments to the text functions in paths. A call
 * enters through handle, run_command looks it up in commands_, and the handler reads its
 * arguments, then returns the first error it meets or the result as JSON. Only resolve and
 * resolve_directory draw on more than the arguments: the working directory and the user's folders.
 */
#include "folders/directories.hpp"
#include "folders/user_folders.hpp"
#include "modules/core_modules.hpp"
#include "modules/path/path_ops.hpp"
#include "shell/application.hpp"
#include "shell/arguments.hpp"
#include "shell/command_table.hpp"
#include "shell/gobject.hpp"

namespace shell {

namespace {

// Applies a text operation to the call's "path" argument.
template <typename Operation> Command on_path(Operation operation) {
    // The handler keeps its own copy of operation, since it runs long after on_path has returned.
    return [operation](ModuleCall& call) -> CommandResult {
        const Arguments args(call.command, call.payload);
        auto path = args.system_text("path");
        if (!path) {
            return Error{path.error()};
        }
        return nlohmann::json(operation(path.value()));
    };
}

CommandResult basename(ModuleCall& call) {
    const Arguments args(call.command, call.payload);
    auto path = args.system_text("path");
    if (!path) {
        return Error{path.error()};
    }
    auto extension = args.optional_text("ext");
    if (!extension) {
        return Error{extension.error()};
    }
    return nlohmann::json(paths::basename(path.value(), extension.value()));
}

CommandResult join(ModuleCall& call) {
    auto parts = Arguments(call.command, call.payload).system_text_list("paths");
    if (!parts) {
        return Error{parts.error()};
    }
    return nlohmann::json(paths::join(parts.value()));
}

CommandResult resolve(ModuleCall& call) {
    auto parts = Arguments(call.command, call.payload).system_text_list("paths");
    if (!parts) {
        return Error{parts.error()};
    }
    // The working directory is read anew on each call, so relative parts follow a change of
    // directory. g_get_current_dir hands over a fresh string, which working owns.
    GString_ptr working(g_get_current_dir());
    return nlohmann::json(paths::resolve(parts.value(), working.get()));
}

CommandResult resolve_directory(ModuleCall& call) {
    const Arguments args(call.command, call.payload);
    auto name = args.text("directory");
    if (!name) {
        return Error{name.error()};
    }
    auto below = args.optional_system_text("path");
    if (!below) {
        return Error{below.error()};
    }
    auto directory = named_directory(name.value(), current_desktop_folders(),
                                     user_folders(call.app.description().identity.identifier));
    if (!directory) {
        return Error{directory.error()};
    }
    // This is join and not resolve, so an absolute "path" still lands below the folder: "/data"
    // and "/a/b" give "/data/a/b". Without "path" the empty part is skipped and the folder alone
    // comes back.
    return nlohmann::json(paths::join({directory.value(), below.value().value_or("")}));
}

class PathModule final : public Module {
  public:
    std::string_view name() const override { return "path"; }
    bool handle(ModuleCall& call) override { return run_command(commands_, call); }
    std::vector<CommandSpec> commands() const override { return command_specs(commands_); }

  private:
    // Running and listing share this table, so a command added here also gets its allow and deny
    // permissions in the catalogue.
    const CommandTable commands_ = {
        {"basename", basename},
        {"dirname", on_path([](const std::string& p) { return paths::dirname(p); })},
        {"extname", on_path([](const std::string& p) { return paths::extname(p); })},
        {"is_absolute", on_path([](const std::string& p) { return paths::is_absolute(p); })},
        {"normalize", on_path([](const std::string& p) { return paths::normalize(p); })},
        {"join", join},
        {"resolve", resolve},
        {"resolve_directory", resolve_directory},
    };
};

} // namespace

std::unique_ptr<Module> make_path_module() {
    return std::make_unique<PathModule>();
}

} // namespace shell
