#pragma once
// A module answers "plugin:NAME|COMMAND" calls that the access rules let through. The shell's
// own modules and extensions such as the link opener plug in through this one interface.

#include "shell/command.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace shell {

class Application;
class WebviewWindow;

struct PageScript {
    std::string source;
    bool top_frame_only = true;
};

// A command a module knows. The shell's access catalogue holds an allow- and a deny-
// permission for each; the module's default set grants those marked for it.
struct CommandSpec {
    std::string name;
    bool in_default_set = false;
    // Why the module cannot run it on this desktop; empty for a command it answers.
    std::string not_offered;
};

struct ModuleCall {
    std::string command; // without the "plugin:NAME|" prefix
    Payload payload;
    access::Caller caller;
    Resolver resolver;
    const access::Scope* command_scope = nullptr; // the grant's own scope, if it names one
    const access::Scope* module_scope = nullptr;
    Application& app;
};

class Module {
  public:
    virtual ~Module() = default;
    // The NAME of "plugin:NAME|COMMAND"; also the module's key in the access rules (the
    // shell's own modules are listed there as "core:NAME").
    virtual std::string_view name() const = 0;
    // Every command it knows: the one list the access catalogue is built from.
    virtual std::vector<CommandSpec> commands() const = 0;
    // Permissions beyond one per command, such as a scope; those its default set grants are
    // added to that set too.
    virtual void add_permissions(access::ModuleRules&) const {}
    // Scripts run at document start of every page, before the page's own.
    virtual std::vector<PageScript> page_scripts() const { return {}; }
    // Called on the main thread. Returns false, leaving the resolver untouched, for a
    // command it does not know. Blocking work belongs on a worker, which answers from there
    // (on_worker() in shell/command_table.hpp).
    virtual bool handle(ModuleCall& call) = 0;
    // Called on the main thread for each window the shell makes, before its first page loads.
    virtual void window_opened(Application&, WebviewWindow&) {}
    // Called on the main thread when the window labelled `label` closes, before its web view
    // goes: what the module attached to the window goes with it.
    virtual void window_closed(Application&, const std::string& /*label*/) {}
    // Called on the main thread when the document of the web view labelled `webview` goes
    // away: its main frame committed another, or the web view was destroyed. What a document
    // registered with the module goes with it.
    virtual void document_ended(Application&, const std::string& /*webview*/) {}
    // The command of this module that takes an address the engine cannot show (mailto:,
    // tel:) when a page asks to open one in a new window, called with {"url": address} and
    // judged like a call of that page; empty when the module opens no such addresses.
    virtual std::string external_address_command() const { return {}; }
    // Schemes ("https", "mailto") of links that go to external_address_command, judged by
    // this module's own scope and not by the command's grant, when the user clicks them in
    // the top-level document of a window of the description, aimed at a new window and
    // leading to another origin than the page's. The shell itself makes sure the user clicked.
    virtual std::vector<std::string> external_link_schemes() const { return {}; }
};

} // namespace shell
