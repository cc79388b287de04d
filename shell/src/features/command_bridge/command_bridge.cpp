#include "command_bridge/command_bridge.hpp"

#include "application_interface.hpp"
#include "assets/builtin_address.hpp"
#include "bridge_protocol/bridge_messages.hpp"
#include "bridge_protocol/call_decoding.hpp"
#include "bridge_protocol/call_parameters.hpp"
#include "bridge_protocol/reply_text.hpp"

#include <cstdint>
#include <malloc.h>
#include <optional>
#include <span>

namespace shell {

namespace {

constexpr std::string_view module_prefix = "plugin:";

// The top-level document the window shows, as its page's process named it.
struct ShownDocument {
    std::string token;
    std::string address; // when it was made: routing changes neither who it is nor its rights
};

struct Listener {
    ApplicationInterface* app;
    std::weak_ptr<GtkWebviewWindow> window;
    // Unknown from a commit until the page's process names the document committed, so that
    // the calls of the one left in the meantime are not taken for its successor's.
    std::optional<ShownDocument> shown;
};

// A call or answer this large leaves garbage worth giving back.
constexpr std::size_t large_call = 1024 * 1024;
constexpr guint quiet_after_large_ms = 1000;

// Once large calls have been quiet for a moment, the allocator returns their freed blocks to
// the system: once its threshold for mapping blocks of their own has grown past their size,
// it keeps them for reuse, and each such call leaves tens of megabytes. Small calls never pay
// for it.
void give_back_after_large_call() {
    static guint pending = 0;
    if (pending) {
        g_source_remove(pending);
    }
    pending = g_timeout_add_full(
        G_PRIORITY_LOW, quiet_after_large_ms,
        [](gpointer) {
            pending = 0;
            malloc_trim(0);
            return G_SOURCE_REMOVE;
        },
        nullptr, nullptr);
}

// Answers the call's message with the reply, once.
Resolver resolver_for(WebKitUserMessage* message, bool large) {
    std::shared_ptr<WebKitUserMessage> held = retain(message);
    return Resolver([held = std::move(held), large](Reply answer) {
        GVariant* parameters = reply_parameters(std::move(answer));
        const bool give_back = large || g_variant_get_size(parameters) >= large_call;
        webkit_user_message_send_reply(held.get(),
                                       webkit_user_message_new(reply_message, parameters));
        if (give_back) {
            give_back_after_large_call();
        }
    });
}

// The raw-bytes payload of a call that has one, as the message carries it.
std::optional<std::span<const std::uint8_t>> payload_bytes(GVariant* parameters) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssay)"))) {
        return std::nullopt;
    }
    GVariant_ptr bytes(g_variant_get_child_value(parameters, 2));
    gsize size = 0;
    const auto* data =
        static_cast<const std::uint8_t*>(g_variant_get_fixed_array(bytes.get(), &size, 1));
    // The child's data is the parent's, which the message keeps for as long as the call is read.
    return std::span<const std::uint8_t>(data, size);
}

void route(ApplicationInterface& app, const access::Caller& caller, ParsedCall call,
           Resolver resolver, Judged judged) {
    const std::string& key = call.command;
    const access::AccessRules& rules = app.access_rules();
    if (!key.starts_with(module_prefix)) {
        // The program's own commands are judged only when the rules speak of them.
        if (rules.grant().has_app_commands && rules.applicable(key, caller).empty()) {
            resolver.reject(not_allowed_refusal(key));
            return;
        }
        Invocation invocation{key, std::move(call.payload), caller, std::move(resolver)};
        if (!app.run_program_command(invocation)) {
            invocation.resolver.reject(not_found_refusal(key));
        }
        return;
    }
    const auto grants = judged == Judged::ByAccessRules
                            ? rules.applicable(key, caller)
                            : std::vector<const access::CommandGrant*>{};
    if (judged == Judged::ByAccessRules && grants.empty()) {
        resolver.reject(not_allowed_refusal(key));
        return;
    }
    const std::string_view rest = std::string_view(key).substr(module_prefix.size());
    const auto bar = rest.find('|');
    Module* module =
        bar == std::string_view::npos ? nullptr : app.module_named(rest.substr(0, bar));
    if (!module) {
        resolver.reject(not_found_refusal(key));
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
                           app.running()};
    if (!module->handle(module_call)) {
        module_call.resolver.reject(not_found_refusal(key));
    }
}

// Judges the call and hands it to whoever answers it: the one way into the program's handler
// and the modules.
void dispatch(ApplicationInterface& app, const access::Caller& caller, ParsedCall call,
              Resolver resolver, Judged judged = Judged::ByAccessRules) {
    const std::string key = call.command;
    try {
        route(app, caller, std::move(call), std::move(resolver), judged);
    } catch (const std::exception& error) {
        // Nothing may unwind into the engine; the call's resolver has already rejected it.
        g_warning("command %s failed: %s", key.c_str(), error.what());
    }
}

void run_call(const Listener& listener, const GtkWebviewWindow& window, const std::string& document,
              ParsedCall call, Resolver resolver) {
    // Identity comes from the window that sent the message and the document it shows. A
    // document being left may still deliver calls after its successor has committed, and a
    // pop-up may keep a left document's call function: neither borrows the successor's rights.
    if (!listener.shown || document != listener.shown->token) {
        resolver.reject(left_document_refusal);
        return;
    }
    const std::string& address = listener.shown->address;
    access::Caller caller{window.label(), window.label(), address, is_builtin_address(address)};
    dispatch(*listener.app, caller, std::move(call), std::move(resolver));
}

void note_shown_document(Listener& listener, GVariant* parameters) {
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ss)"))) {
        return;
    }
    const char* token = "";
    const char* address = "";
    g_variant_get(parameters, "(&s&s)", &token, &address);
    listener.shown = ShownDocument{token, address};
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_COMMITTED) {
        static_cast<Listener*>(data)->shown.reset();
    }
}

// Calls arrive as messages of the view's own page, so the window is the view's; the message
// names the document that sent it.
gboolean on_user_message(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
    auto* listener = static_cast<Listener*>(data);
    const char* name = webkit_user_message_get_name(message);
    if (g_strcmp0(name, document_message) == 0) {
        note_shown_document(*listener, webkit_user_message_get_parameters(message));
        return TRUE;
    }
    if (g_strcmp0(name, call_message) != 0) {
        return FALSE;
    }
    GVariant* parameters = webkit_user_message_get_parameters(message);
    const char* document = "";
    std::string_view text;
    const bool well_formed =
        parameters && (g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ss)")) ||
                       g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssay)")));
    std::optional<std::span<const std::uint8_t>> bytes;
    if (well_formed) {
        g_variant_get_child(parameters, 0, "&s", &document);
        text = call_text_of(parameters);
        bytes = payload_bytes(parameters);
    }
    Result<ParsedCall> decoded = decode_call(text, bytes);
    const bool large = text.size() + (bytes ? bytes->size() : 0) >= large_call;
    Resolver resolver = resolver_for(message, large);
    auto window = listener->window.lock();
    if (!window || !well_formed) {
        resolver.reject("malformed command call: expected JSON text");
        return TRUE;
    }
    if (!decoded) {
        resolver.reject(decoded.error());
        return TRUE;
    }
    run_call(*listener, *window, document, std::move(decoded).value(), std::move(resolver));
    return TRUE;
}

} // namespace

void attach_command_bridge(ApplicationInterface& app,
                           const std::shared_ptr<GtkWebviewWindow>& window) {
    auto* listener = new Listener{&app, window, std::nullopt};
    // Both handlers go with the view, which emits neither once it is being destroyed.
    g_signal_connect(window->web_view(), "load-changed", G_CALLBACK(on_load_changed), listener);
    g_signal_connect_data(
        window->web_view(), "user-message-received", G_CALLBACK(on_user_message), listener,
        [](gpointer data, GClosure*) { delete static_cast<Listener*>(data); }, GConnectFlags{});
}

void call_for_page(ApplicationInterface& app, const GtkWebviewWindow& window, std::string key,
                   Payload payload, Resolver resolver, Judged judged) {
    const access::Caller caller{window.label(), window.label(), window.committed_uri(), false};
    dispatch(app, caller, ParsedCall{std::move(key), std::move(payload)}, std::move(resolver),
             judged);
}

} // namespace shell
