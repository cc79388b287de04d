#pragma once
// The kit a module is written with. A module keeps its commands in one CommandTable, which is
// at once the list of the commands it knows (the access catalogue is built from it) and what
// answers them:
//
//   class ClockModule final : public shell::Module {
//     public:
//       std::string_view name() const override { return "clock"; }
//       std::vector<CommandSpec> commands() const override { return command_specs(commands_); }
//       bool handle(ModuleCall& call) override { return run_command(commands_, call); }
//
//     private:
//       // The clock the call's "id" names; an error text when none is open under it.
//       static Result<Clock*> clock_named(ModuleCall& call, const Arguments& args);
//
//       const CommandTable commands_ = {
//           {"now", [](ModuleCall&) -> CommandResult { return nlohmann::json(now()); }},
//           {"set_ticking", [](ModuleCall& call) {
//                return on_flag(call, clock_named, "ticking",
//                               [](Clock* clock, bool on) { clock->tick(on); });
//            }},
//           {"reset", on_request([](ModuleCall& call) { return reset(call); })},
//           {"sync", on_worker([](ModuleCall& call) -> Job {
//                return [payload = call.payload] { return sync_with_server(payload); };
//            })},
//       };
//   };
//
// A command yields its value or the error text the page sees (CommandResult), and
// run_command() hands that to the page. All of it runs on the main thread but on_worker()'s
// jobs.

#include "shell/arguments.hpp"
#include "shell/module.hpp"
#include "shell/result.hpp"

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string_view>
#include <type_traits>
#include <vector>

namespace shell {

// A command's outcome: its value, or the error text the page sees.
using CommandResult = Result<nlohmann::json>;
using Command = std::function<CommandResult(ModuleCall&)>;
// A command whose outcome comes after the call has returned: it keeps the resolver and
// answers through it when the work is done.
using LaterCommand = std::function<void(ModuleCall&, Resolver)>;
// Work that blocks (launching a program, a bus call, the disk), run on a worker thread. It
// holds copies of what it needs: neither the call nor the application may be touched there.
using Job = std::function<CommandResult()>;
// Takes what a job needs out of the call, on the main thread, and returns the job.
using WorkerCommand = std::function<Job(ModuleCall&)>;

// One row of a module's table. A plain command is in the module's default set; on_request()
// leaves it for programs to grant by name; answered_later() runs one that answers when its
// work has finished; on_worker() one whose work blocks; not_offered() says why the desktop
// cannot run it.
struct CommandEntry {
    template <typename Run>
    requires std::is_invocable_r_v<CommandResult, Run&, ModuleCall&> CommandEntry(Run run)
        : run(std::move(run)) {}

    Command run;            // empty when it answers later or is not offered
    LaterCommand run_later; // empty when it answers at once or is not offered
    bool in_default_set = true;
    std::string_view not_offered;

  private:
    CommandEntry() = default;
    friend CommandEntry answered_later(LaterCommand run);
    friend CommandEntry not_offered(std::string_view reason);
};

inline CommandEntry answered_later(LaterCommand run) {
    CommandEntry entry;
    entry.run_later = std::move(run);
    return entry;
}

inline CommandEntry on_request(CommandEntry entry) {
    entry.in_default_set = false;
    return entry;
}

inline CommandEntry not_offered(std::string_view reason) {
    CommandEntry entry;
    entry.in_default_set = false;
    entry.not_offered = reason;
    return entry;
}

// Hands a command's outcome to the page: its value, or its error text.
inline void settle(Resolver& resolver, CommandResult outcome) {
    if (outcome) {
        resolver.resolve(std::move(outcome).value());
    } else {
        resolver.reject(outcome.error());
    }
}

// Runs `job` on GLib's pool of worker threads and answers through `resolver` with its
// outcome; an exception it lets out rejects the call with its text. Callable from any thread.
void run_on_worker(Resolver resolver, Job job);

// A command whose work blocks: `take` runs on the main thread when the call comes and returns
// the job, which then runs on a worker thread and answers the call.
inline CommandEntry on_worker(WorkerCommand take) {
    return answered_later([take = std::move(take)](ModuleCall& call, Resolver resolver) {
        run_on_worker(std::move(resolver), take(call));
    });
}

using CommandTable = std::map<std::string_view, CommandEntry, std::less<>>;

// Runs the named command and answers the call with its outcome; false for an unknown name.
inline bool run_command(const CommandTable& commands, ModuleCall& call) {
    auto found = commands.find(call.command);
    if (found == commands.end()) {
        return false;
    }
    if (found->second.run_later) {
        found->second.run_later(call, std::move(call.resolver));
        return true;
    }
    if (!found->second.run) {
        call.resolver.reject("command " + call.command +
                             " is not offered here: " + std::string(found->second.not_offered));
        return true;
    }
    settle(call.resolver, found->second.run(call));
    return true;
}

inline std::vector<CommandSpec> command_specs(const CommandTable& commands) {
    std::vector<CommandSpec> specs;
    for (const auto& [name, entry] : commands) {
        specs.push_back({std::string(name), entry.in_default_set, std::string(entry.not_offered)});
    }
    return specs;
}

// Most commands that change something share one shape: find what the call names (a window,
// a resource), read the rest of the arguments, change it, answer null.
//
// `find(call, args)` gives a Result of the thing (an error text when the call names nothing
// that is open) and `act(thing, args)` a Result<void>. The thing is found before the rest of
// the arguments are read, so a call that names nothing open fails on that first.
template <typename Find, typename Act>
CommandResult on_target(ModuleCall& call, Find&& find, Act&& act) {
    const Arguments args(call.command, call.payload);
    auto target = find(call, args);
    if (!target) {
        return Error{target.error()};
    }
    Result<void> done = act(target.value(), args);
    if (!done) {
        return Error{done.error()};
    }
    return nlohmann::json(nullptr);
}

// A switch of the thing the call names: {KEY: true | false}, handed to `apply(thing, on)`.
template <typename Find, typename Apply>
CommandResult on_flag(ModuleCall& call, Find&& find, std::string_view key, Apply&& apply) {
    return on_target(call, find, [&](auto& target, const Arguments& args) -> Result<void> {
        auto on = args.boolean(key);
        if (!on) {
            return Error{on.error()};
        }
        apply(target, on.value());
        return {};
    });
}

} // namespace shell
