#include "commands.hpp"

#include "path_variables.hpp"
#include "reveal.hpp"
#include "scope.hpp"
#include "shell/arguments.hpp"
#include "shell/gobject.hpp"
#include "worker.hpp"

#include <algorithm>
#include <glib.h>

namespace opener {

namespace {
using Reply = shell::Result<nlohmann::json>;

Reply done(const shell::Result<void>& outcome) {
    if (!outcome) {
        return shell::Error{outcome.error()};
    }
    return nlohmann::json(nullptr);
}

shell::Result<OpenerScope> scope_of(const CommandContext& context) {
    return load_scope(context.command_scope, context.module_scope,
                      PathVariables(context.app_identifier));
}

Reply open_url(const shell::Payload& payload, const CommandContext& context) {
    auto scope = scope_of(context);
    if (!scope) {
        return shell::Error{scope.error()};
    }
    const shell::Arguments args("open_url", payload);
    auto url = args.system_text("url");
    if (!url) {
        return shell::Error{url.error()};
    }
    auto with = args.optional_system_text("with");
    if (!with) {
        return shell::Error{with.error()};
    }
    if (auto allowed = check_url(scope.value(), url.value(), with.value()); !allowed) {
        return shell::Error{allowed.error()};
    }
    return done(context.open(url.value(), with.value()));
}

Reply open_path(const shell::Payload& payload, const CommandContext& context) {
    auto scope = scope_of(context);
    if (!scope) {
        return shell::Error{scope.error()};
    }
    const shell::Arguments args("open_path", payload);
    auto path = args.system_text("path");
    if (!path) {
        return shell::Error{path.error()};
    }
    auto with = args.optional_system_text("with");
    if (!with) {
        return shell::Error{with.error()};
    }
    // Judge the file that would really be opened: links resolved, no "..". A path that does not
    // exist is judged by its plain absolute form, so a refusal does not tell whether it exists.
    auto canonical = canonical_path(path.value());
    shell::GString_ptr lexical(g_canonicalize_filename(path.value().c_str(), nullptr));
    const std::string judged = canonical ? canonical.value() : std::string(lexical.get());
    if (auto allowed = check_path(scope.value(), judged, path.value(), with.value()); !allowed) {
        return shell::Error{allowed.error()};
    }
    if (!canonical) {
        return shell::Error{canonical.error()};
    }
    return done(context.open(canonical.value(), with.value()));
}

Reply reveal_item_in_dir(const shell::Payload& payload) {
    auto paths = shell::Arguments("reveal_item_in_dir", payload).system_text_list("paths");
    if (!paths) {
        return shell::Error{paths.error()};
    }
    return done(reveal_items(paths.value()));
}
} // namespace

const std::vector<shell::CommandSpec>& opener_commands() {
    // Opening any path is left for a program to grant by name.
    static const std::vector<shell::CommandSpec> commands = {
        {"open_path", false, ""},
        {"open_url", true, ""},
        {"reveal_item_in_dir", true, ""},
    };
    return commands;
}

bool is_opener_command(std::string_view command) {
    return std::ranges::any_of(opener_commands(), [command](const shell::CommandSpec& known) {
        return known.name == command;
    });
}

shell::Result<nlohmann::json> run_command(std::string_view command, const shell::Payload& payload,
                                          const CommandContext& context) {
    if (command == "open_url") {
        return open_url(payload, context);
    }
    if (command == "open_path") {
        return open_path(payload, context);
    }
    if (command == "reveal_item_in_dir") {
        return reveal_item_in_dir(payload);
    }
    return shell::Error{"Command " + std::string(command) + " not found"};
}

bool dispatch(const std::string& command, shell::Payload payload, CommandContext context,
              shell::Resolver& resolver) {
    if (!is_opener_command(command)) {
        return false;
    }
    run_on_worker(std::move(resolver), [command, payload = std::move(payload),
                                        context = std::move(context)](shell::Resolver& answer) {
        auto reply = run_command(command, payload, context);
        if (reply) {
            answer.resolve(std::move(reply).value());
        } else {
            answer.reject(reply.error());
        }
    });
    return true;
}

} // namespace opener
