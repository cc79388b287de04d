#include "command_bridge.hpp"

#include "application_interface.hpp"
#include "assets/builtin_address.hpp"
#include "bridge/call_decoding.hpp"
#include "bridge/reply_text.hpp"
#include "bridge_script.hpp"
#include "bridge_sender.hpp"

#include <jsc/jsc.h>
#include <optional>

namespace shell {

namespace {

constexpr std::string_view module_prefix = "plugin:";

struct Listener {
    ApplicationInterface* app;
    std::weak_ptr<GtkWebviewWindow> window; // the one whose page scripts carry the handler
    BridgeSenders senders;
};

// Sends the reply back through the bridge's promise as JSON text. The reply's value is made
// in the context of the message it answers: a value from any other context can be collected
// while the engine still reads it.
Resolver resolver_for(WebKitScriptMessageReply* reply, JSCContext* context, nlohmann::json id) {
    // Holds our references for as long as an answer may still come; made in place, since a
    // copy of it would drop the reference early.
    class Hold {
      public:
        Hold(WebKitScriptMessageReply* reply, JSCContext* context)
            : reply_(webkit_script_message_reply_ref(reply)), context_(retain(context)) {}
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() { webkit_script_message_reply_unref(reply_); }
        WebKitScriptMessageReply* reply() const { return reply_; }
        JSCContext* context() const { return context_.get(); }

      private:
        WebKitScriptMessageReply* reply_;
        GRef<JSCContext> context_;
    };
    auto hold = std::make_shared<Hold>(reply, context);
    return Resolver([hold, id = std::move(id)](Reply answer) {
        GRef<JSCValue> text =
            adopt(jsc_value_new_string(hold->context(), reply_text(id, answer).c_str()));
        webkit_script_message_reply_return_value(hold->reply(), text.get());
    });
}

void dispatch(ApplicationInterface& app, const access::Caller& caller, ParsedCall call,
              Resolver resolver) {
    const std::string& key = call.command;
    const access::AccessRules& rules = app.access_rules();
    if (!key.starts_with(module_prefix)) {
        // The program's own commands are judged only when the rules speak of them.
        if (rules.grant().has_app_commands && rules.applicable(key, caller).empty()) {
            resolver.reject("Command " + key + " not allowed by ACL");
            return;
        }
        Invocation invocation{key, std::move(call.payload), caller, std::move(resolver)};
        if (!app.run_program_command(invocation)) {
            invocation.resolver.reject("Command " + key + " not found");
        }
        return;
    }
    const auto grants = rules.applicable(key, caller);
    if (grants.empty()) {
        resolver.reject("Command " + key + " not allowed by ACL");
        return;
    }
    const std::string_view rest = std::string_view(key).substr(module_prefix.size());
    const auto bar = rest.find('|');
    Module* module =
        bar == std::string_view::npos ? nullptr : app.module_named(rest.substr(0, bar));
    if (!module) {
        resolver.reject("Command " + key + " not found");
        return;
    }
    const std::string module_name(rest.substr(0, bar));
    const access::Scope* command_scope = nullptr;
    for (const access::CommandGrant* grant : grants) {
        if (grant->scope_id) {
            command_scope = rules.command_scope(*grant->scope_id);
            break;
        }
    }
    ModuleCall module_call{std::string(rest.substr(bar + 1)),
                           std::move(call.payload),
                           caller,
                           std::move(resolver),
                           command_scope,
                           rules.module_scope(module_name),
                           app.handle()};
    if (!module->handle(module_call)) {
        module_call.resolver.reject("Command " + key + " not found");
    }
}

void run_call(ApplicationInterface& app, const GtkWebviewWindow& window,
              const std::string& document, ParsedCall call, Resolver resolver) {
    // Identity comes from the window that sent the message and the document it committed.
    // A call counts as local only when the document that sent it says so too: a page being
    // left may still deliver calls after its successor has committed.
    access::Caller caller{window.label(), window.label(), window.committed_uri(),
                          is_builtin_address(window.committed_uri()) &&
                              is_builtin_address(document)};
    const std::string key = call.command;
    try {
        dispatch(app, caller, std::move(call), std::move(resolver));
    } catch (const std::exception& error) {
        // Nothing may unwind into the engine; the call's resolver has already rejected it.
        g_warning("command %s failed: %s", key.c_str(), error.what());
    }
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer data) {
    auto* listener = static_cast<Listener*>(data);
    auto window = listener->window.lock();
    GBytes_ptr text(jsc_value_is_string(message) ? jsc_value_to_string_as_bytes(message) : nullptr);
    gsize size = 0;
    const auto* bytes = text ? static_cast<const char*>(g_bytes_get_data(text.get(), &size)) : "";
    const auto parts = split_bridge_message(std::string_view(bytes ? bytes : "", size));

    JSCContext* context = jsc_value_get_context(message);
    DecodedCall decoded = decode_call(parts ? parts->call : "");
    Resolver resolver = resolver_for(reply, context, std::move(decoded.id));
    auto& call = decoded.call;
    if (!window || !parts) {
        resolver.reject("malformed command call: expected JSON text");
        return TRUE;
    }
    if (!call) {
        resolver.reject(call.error());
        return TRUE;
    }
    // The call waits while the shell finds out which window's document sent it.
    struct Pending {
        ApplicationInterface* app;
        std::string document;
        ParsedCall call;
        Resolver resolver;
    };
    auto pending = std::make_shared<Pending>(Pending{listener->app, std::string(parts->document),
                                                     std::move(call).value(), std::move(resolver)});
    listener->senders.find(*listener->app, window, std::string(parts->token),
                           [pending](const std::shared_ptr<GtkWebviewWindow>& sender) {
                               if (!sender) {
                                   pending->resolver.reject(
                                       "malformed command call: its document is gone");
                                   return;
                               }
                               run_call(*pending->app, *sender, pending->document,
                                        std::move(pending->call), std::move(pending->resolver));
                           });
    return TRUE;
}

} // namespace

std::string bridge_page_script() {
    std::string script(scripts::bridge);
    constexpr std::string_view placeholder = "__LARGEST_CALL__";
    script.replace(script.find(placeholder), placeholder.size(), std::to_string(largest_call));
    return script;
}

void attach_command_bridge(ApplicationInterface& app,
                           const std::shared_ptr<GtkWebviewWindow>& window) {
    WebKitUserContentManager* content = window->content_manager();
    webkit_user_content_manager_register_script_message_handler_with_reply(content, bridge_handler,
                                                                           bridge_world);
    auto* listener = new Listener{&app, window, {}};
    const std::string signal = std::string("script-message-with-reply-received::") + bridge_handler;
    g_signal_connect_data(
        content, signal.c_str(), G_CALLBACK(on_message), listener,
        [](gpointer data, GClosure*) { delete static_cast<Listener*>(data); }, GConnectFlags{});
}

void call_for_page(ApplicationInterface& app, const GtkWebviewWindow& window, std::string key,
                   Payload payload, Resolver resolver) {
    const access::Caller caller{window.label(), window.label(), window.committed_uri(), false};
    try {
        dispatch(app, caller, ParsedCall{key, std::move(payload)}, std::move(resolver));
    } catch (const std::exception& error) {
        g_warning("command %s failed: %s", key.c_str(), error.what());
    }
}

} // namespace shell
