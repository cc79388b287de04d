/*
 * Carries out the module's three commands and puts their work on a worker thread. Calls come in
 * through the command table or through dispatch, and both hand the job its own payload and context
 * before it leaves the calling thread. The two open commands load the scope, read their arguments,
 * check the target against the scope and only then call the context's opener. A step that fails
 * ends the command with its error, so nothing is opened after a refusal.
 */
#include "commands.hpp"

#include "path_variables.hpp"
#include "reveal.hpp"
#include "scope.hpp"
#include "shell/application.hpp"
#include "shell/arguments.hpp"
#include "shell/gobject.hpp"

#include <glib.h>
#include <map>
#include <optional>

namespace opener {

namespace {
using shell::CommandResult;

// Commands here have no result of their own, so success is answered with JSON null.
CommandResult done(const shell::Result<void>& outcome) {
    if (!outcome) {
        return shell::Error{outcome.error()};
    }
    return nlohmann::json(nullptr);
}

// Built anew for each call, since both scopes and the identifier come with the context.
shell::Result<OpenerScope> scope_of(const CommandContext& context) {
    return load_scope(context.command_scope, context.module_scope,
                      PathVariables(context.app_identifier));
}

CommandResult open_url(const shell::Payload& payload, const CommandContext& context) {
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
    // The check gets the same address and program that the opener receives below, so keep the two
    // argument lists in step.
    if (auto allowed = check_url(scope.value(), url.value(), with.value()); !allowed) {
        return shell::Error{allowed.error()};
    }
    return done(context.open(url.value(), with.value()));
}

CommandResult open_path(const shell::Payload& payload, const CommandContext& context) {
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
    // Works on the text alone, relative to the current directory and without following links: in
    // /srv/app, "x/../b" becomes "/srv/app/b".
    shell::GString_ptr lexical(g_canonicalize_filename(path.value().c_str(), nullptr));
    const std::string judged = canonical ? canonical.value() : std::string(lexical.get());
    if (auto allowed = check_path(scope.value(), judged, path.value(), with.value()); !allowed) {
        return shell::Error{allowed.error()};
    }
    // The resolving error is held back until the check has passed. Returned earlier, it would tell
    // a page whether a path outside its scope exists.
    if (!canonical) {
        return shell::Error{canonical.error()};
    }
    // Opens the resolved path that was judged, not the text the page sent, which could lead
    // through a link to another file.
    return done(context.open(canonical.value(), with.value()));
}

CommandResult reveal_item_in_dir(const shell::Payload& payload, const CommandContext&) {
    auto paths = shell::Arguments("reveal_item_in_dir", payload).system_text_list("paths");
    if (!paths) {
        return shell::Error{paths.error()};
    }
    return done(reveal_items(paths.value()));
}

using Work = CommandResult (*)(const shell::Payload&, const CommandContext&);

// Copies the scope itself, so the worker keeps no pointer into the call; a null pointer becomes an
// empty optional.
std::optional<shell::access::Scope> copy_of(const shell::access::Scope* scope) {
    return scope ? std::optional<shell::access::Scope>(*scope) : std::nullopt;
}

// Leaves out the last member, so open takes its default, open_with_desktop. A caller that fills
// its own context can put another opener there.
CommandContext context_of(const shell::ModuleCall& call) {
    return {copy_of(call.command_scope), copy_of(call.module_scope),
            call.app.description().identity.identifier};
}

// The payload and the context are copied on the main thread; the work runs on the worker.
shell::CommandEntry blocking(Work work) {
    return shell::on_worker([work](shell::ModuleCall& call) -> shell::Job {
        return [work, payload = std::move(call.payload), context = context_of(call)] {
            return work(payload, context);
        };
    });
}

// The same work by name, for running a command without a call.
Work work_of(std::string_view command) {
    // The names must match those in opener_commands(): dispatch accepts a command by that table,
    // but run_command finds its work here, so a name missing from this map would be accepted and
    // then answered as not found.
    static const std::map<std::string_view, Work, std::less<>> works = {
        {"open_path", open_path},
        {"open_url", open_url},
        {"reveal_item_in_dir", reveal_item_in_dir},
    };
    auto found = works.find(command);
    return found == works.end() ? nullptr : found->second;
}

} // namespace

const shell::CommandTable& opener_commands() {
    // Opening any path is left for a program to grant by name.
    static const shell::CommandTable commands = {
        {"open_path", shell::on_request(blocking(open_path))},
        {"open_url", blocking(open_url)},
        {"reveal_item_in_dir", blocking(reveal_item_in_dir)},
    };
    return commands;
}

CommandResult run_command(std::string_view command, const shell::Payload& payload,
                          const CommandContext& context) {
    if (Work work = work_of(command)) {
        return work(payload, context);
    }
    return shell::Error{"Command " + std::string(command) + " not found"};
}

bool dispatch(const std::string& command, shell::Payload payload, CommandContext context,
              shell::Resolver& resolver) {
    // Tested before the resolver is moved, so the caller can still answer with it after false.
    if (!opener_commands().contains(command)) {
        return false;
    }
    shell::run_on_worker(std::move(resolver),
                         [command, payload = std::move(payload), context = std::move(context)] {
                             // command is a reference parameter, but the capture holds a copy, so
                             // the job does not depend on the caller's string.
                             return run_command(command, payload, context);
                         });
    return true;
}

} // namespace opener
