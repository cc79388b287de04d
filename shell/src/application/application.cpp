#include "application_impl.hpp"
#include "desktop/single_instance.hpp"
#include "folders/user_folders.hpp"
#include "kit/main_thread.hpp"
#include "web_context.hpp"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <glib-unix.h>
#include <iterator>
#include <utility>

namespace shell {

namespace {

// Ends the process from inside the loop, so neither the Exit event nor shut_down() follows.
[[noreturn]] void fail_setup(const std::string& cause) {
    std::fprintf(stderr, "Failed to setup app: %s\n", cause.c_str());
    std::exit(fatal_exit_status);
}

struct UserScriptUnref {
    void operator()(WebKitUserScript* script) const { webkit_user_script_unref(script); }
};
using UserScript = std::unique_ptr<WebKitUserScript, UserScriptUnref>;

// The source is copied because WebKit wants a NUL-terminated string, which a view does not
// promise. The two null lists leave the script unrestricted by address.
UserScript user_script(std::string_view source, bool top_frame_only) {
    const std::string text(source);
    const auto frames = top_frame_only ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME
                                       : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES;
    return UserScript(webkit_user_script_new(
        text.c_str(), frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
}

// Runs once, as the loop starts. The windows are made before Ready is reported and the hook is
// called, so both can find them by label; a window or hook that fails ends the process.
gboolean on_ready(gpointer data) {
    auto& app = *static_cast<Application::Impl*>(data);
    for (const WindowSettings& settings : app.description_.windows) {
        // Such a window is only described; the program can make it later through
        // Application::create_window().
        if (!settings.create) {
            continue;
        }
        if (auto created = app.create_window(settings, true); !created) {
            fail_setup(created.error());
        }
    }
    if (app.description_.assets) {
        // The table is read-only; setup is the provider's own business.
        const_cast<AssetProvider&>(*app.description_.assets).setup();
    }
    app.emit(RunEventKind::Ready);
    if (app.startup_hook) {
        if (auto hooked = app.startup_hook(*app.owner); !hooked) {
            fail_setup(hooked.error());
        }
    }
    return G_SOURCE_REMOVE;
}

// The windows of the description come first, in its order, then any other.
void present_first_visible_window(const Application::Impl& app) {
    // A described window that is open enters the list twice, which does no harm: the first visible
    // entry wins. The rest follow in label order, as the map keeps them.
    std::vector<GtkWindow*> candidates;
    for (const WindowSettings& settings : app.description_.windows) {
        if (GtkWebviewWindow* window = app.window_labelled(settings.label)) {
            candidates.push_back(window->gtk_window());
        }
    }
    for (const auto& [label, window] : app.windows) {
        candidates.push_back(window->gtk_window());
    }
    for (GtkWindow* window : candidates) {
        // A hidden window is passed over, and when none is visible nothing is raised.
        if (gtk_widget_get_visible(GTK_WIDGET(window))) {
            gtk_window_present(window);
            return;
        }
    }
}

} // namespace

GRef<WebKitUserContentManager> Application::Impl::make_content_manager() const {
    // Every page script, in the order they run at document start, before any script of the
    // page: the features' (the frame guard), the page's global object, the modules'. A
    // window a page opens shares its opener's manager, so each script is added here once.
    std::vector<PageScript> scripts = WindowFeatures::page_scripts();
    if (description_.global_page_api) {
        for (const std::string& script : description_.page_api_scripts) {
            scripts.push_back(PageScript{script, true});
        }
    }
    // Modules keep their registration order, the shell's own before the extensions, so an
    // extension's script can count on theirs having run.
    for (const auto& module : modules_) {
        std::ranges::move(module->page_scripts(), std::back_inserter(scripts));
    }
    GRef<WebKitUserContentManager> content = adopt(webkit_user_content_manager_new());
    for (const PageScript& script : scripts) {
        // The manager takes its own reference to the script, so ours may go at the end of the
        // statement.
        webkit_user_content_manager_add_script(
            content.get(), user_script(script.source, script.top_frame_only).get());
    }
    return content;
}

// Everything that can be refused is checked before add_window(), so an error leaves no half-made
// window behind.
Result<void> Application::Impl::create_window(const WindowSettings& described, bool remembered) {
    // Made for the first remembered window, and shared by the later ones.
    if (remembered && !window_memory) {
        window_memory = std::make_unique<WindowMemory>(
            user_folders(description_.identity.identifier).state + "/window-state.json");
    }
    const WindowSettings settings = remembered ? window_memory->recall(described) : described;
    // Labels are the keys of the window map, where a second window of the same label would not be
    // stored.
    if (windows.contains(settings.label)) {
        return Error{"a window labelled `" + settings.label + "` already exists"};
    }
    GtkWebviewWindow* parent = settings.parent ? window_labelled(*settings.parent) : nullptr;
    if (settings.parent && !parent) {
        return Error{"no window labelled `" + *settings.parent + "` to be the parent of `" +
                     settings.label + "`"};
    }
    auto window = add_window(settings, nullptr);
    // Both addresses go through window_address(), so they are compared in the same form. Only a
    // window that opens on the page of the loading look gets the cover.
    if (description_.loading_look &&
        window_address(settings.url) == window_address(description_.loading_look->page)) {
        window->cover_while_loading(*description_.loading_look, description_.still_connecting_hint);
    }
    if (parent) {
        gtk_window_set_transient_for(window->gtk_window(), parent->gtk_window());
    }
    window->load(window_address(settings.url));
    // What the modules do for a window waits until its first page is on its way.
    announce_window(*window);
    if (remembered) {
        window_memory->follow(window->gtk_window(), settings);
    }
    // Shown only now, with the cover, the parent and the modules' own additions in place.
    window->show(settings);
    emit(RunEventKind::WindowCreated, settings.label);
    return {};
}

std::shared_ptr<GtkWebviewWindow> Application::Impl::add_window(const WindowSettings& settings,
                                                                WebKitWebView* opener) {
    // A window a page opens runs on its opener's page scripts and bridge, whatever it is given.
    auto content =
        opener ? retain(webkit_web_view_get_user_content_manager(opener)) : make_content_manager();
    // A pop-up takes its opener's engine context, so its own data settings do not choose one;
    // other windows share a context by those settings.
    auto window = std::make_shared<GtkWebviewWindow>(
        settings, opener ? webkit_web_view_get_context(opener) : context_for(settings),
        content.get(), description_.default_window_icon,
        description_.loading_look.value_or(LoadingLook{}), description_.no_answer_timeout, opener);
    features.attach(window, opener);
    // Handed to the signal connection, which deletes it when the handler goes. It has its own copy
    // of the label because the settings do not outlive the call that made the window.
    struct Closing {
        Impl* app;
        std::string label;
    };
    g_signal_connect_data(
        window->gtk_window(), "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
            auto* closing = static_cast<Closing*>(data);
            closing->app->forget_window(closing->label);
        }),
        new Closing{this, settings.label},
        [](gpointer data, GClosure*) { delete static_cast<Closing*>(data); }, GConnectFlags{});
    windows.emplace(settings.label, window);
    return window;
}

// Unlike create_window(), this loads and shows nothing and reports no WindowCreated event.
std::shared_ptr<GtkWebviewWindow> Application::Impl::open_pop_up(const WindowSettings& settings,
                                                                 WebKitWebView* opener) {
    auto window = add_window(settings, opener);
    announce_window(*window);
    return window;
}

void Application::Impl::announce_window(GtkWebviewWindow& window) {
    tell_modules([&](Module& module, Application& app) { module.window_opened(app, window); });
}

// Reached from the GTK destroy signal of a window. With two windows open, closing one leaves one
// entry and the loop goes on; closing the other empties the map and ends it.
void Application::Impl::forget_window(const std::string& label) {
    auto found = windows.find(label);
    // An unknown label is normal during shut_down(), which empties the map before the windows go;
    // no module or event is troubled then.
    if (found == windows.end()) {
        return;
    }
    // The local pointer keeps the window alive while the modules are told, although a lookup by
    // its label already finds nothing.
    auto window = std::move(found->second);
    windows.erase(found);
    tell_modules([&](Module& module, Application& app) { module.window_closed(app, label); });
    emit(RunEventKind::WindowDestroyed, label);
    if (windows.empty()) {
        emit(RunEventKind::ExitRequested);
        gtk_main_quit();
    }
}

void Application::Impl::document_ended(const std::string& webview) {
    tell_modules([&](Module& module, Application& app) { module.document_ended(app, webview); });
}

void Application::Impl::shut_down() {
    // Windows first, each with its web view, so the engine's content processes let go of
    // their pages; then the engine contexts, whose data managers write out what they keep;
    // then the modules, which may still have looked at a window.
    if (window_memory) {
        // Taken while the windows still exist to be asked.
        window_memory->capture_all();
    }
    // The member is empty before the first window is destroyed, so a destroy handler that calls
    // forget_window() finds nothing. Clearing the member in place would let the handlers erase
    // from a map that is being cleared.
    std::exchange(windows, {}).clear();
    // Only after the windows, which report their last state to it as they go.
    window_memory.reset();
    contexts.clear();
    modules_.clear();
    // What the engine sends its processes as they go leaves through the loop.
    while (gtk_events_pending()) {
        // gtk_main() has returned, so pending events are run by hand; FALSE keeps the call from
        // waiting for more.
        gtk_main_iteration_do(FALSE);
    }
}

// Two windows with equal options get the same context, and the first of them creates it. The map
// owns it; the returned pointer is good until shut_down() clears the map.
WebKitWebContext* Application::Impl::context_for(const WindowSettings& settings) {
    const ContextOptions options = context_options(settings);
    auto found = contexts.find(options);
    if (found == contexts.end()) {
        found =
            contexts.emplace(options, make_web_context(description_, options, web_process_folder))
                .first;
    }
    return found->second.get();
}

Module* Application::Impl::module_named(std::string_view name) const {
    for (const auto& module : modules_) {
        if (module->name() == name) {
            return module.get();
        }
    }
    return nullptr;
}

// Without a handler the answer is false, the same as from a handler that returns false; testing it
// first means an empty one is not called.
bool Application::Impl::run_program_command(Invocation& invocation) {
    return command_handler && command_handler(invocation);
}

GtkWebviewWindow* Application::Impl::window_labelled(std::string_view label) const {
    auto found = windows.find(label);
    return found == windows.end() ? nullptr : found->second.get();
}

// Finds pop-ups as well, since add_window() puts them in the same map. Null when the view belongs
// to no open window.
GtkWebviewWindow* Application::Impl::window_showing(WebKitWebView* view) const {
    for (const auto& [label, window] : windows) {
        if (window->web_view() == view) {
            return window.get();
        }
    }
    return nullptr;
}

// The label stays empty for events about the whole application, such as Ready and Exit.
void Application::Impl::emit(RunEventKind kind, std::string window) {
    if (callback && owner) {
        callback(*owner, RunEvent{kind, std::move(window)});
    }
}

Application::Application(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here, where Impl is a complete type, as destroying the unique_ptr requires.
Application::Application(Application&&) noexcept = default;
Application& Application::operator=(Application&&) noexcept = default;
Application::~Application() = default;

void Application::run(EventCallback callback) {
    record_main_thread();
    // Before any window: two processes must never write the same cookie and site files.
    SingleInstance instance(impl_->description_.identity.identifier, impl_->startup_address);
    if (!instance.is_first()) {
        const auto running = instance.first_startup_address();
        if (!impl_->startup_address.empty() && running != impl_->startup_address) {
            // Dropping the address without a word would leave the user wondering.
            std::fprintf(stderr,
                         "%s is already running%s%s: its window was raised, and the start-up "
                         "address %s was not taken\n",
                         impl_->description_.identity.product_name.c_str(), running ? ", at " : "",
                         running ? running->c_str() : "", impl_->startup_address.c_str());
        }
        std::exit(0);
    }
    instance.on_later_start([this] { present_first_visible_window(*impl_); });
    // Logging out or a service manager stopping the program ends the loop like closing the
    // last window does, so the engine can finish writing what it keeps.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        g_unix_signal_add(
            signal,
            +[](gpointer) -> gboolean {
                gtk_main_quit();
                return G_SOURCE_REMOVE;
            },
            nullptr);
    }
    impl_->owner = this;
    impl_->callback = std::move(callback);
    g_idle_add_full(G_PRIORITY_HIGH, on_ready, impl_.get(), nullptr);
    gtk_main();
    impl_->emit(RunEventKind::Exit);
    impl_->shut_down();
    std::exit(0);
}

WebviewWindow* Application::webview_window(std::string_view label) const {
    return impl_->window_labelled(label);
}

// A snapshot in label order, pop-ups included. The pointers are borrowed and end with their
// windows.
std::vector<WebviewWindow*> Application::webview_windows() const {
    std::vector<WebviewWindow*> all;
    for (const auto& [label, window] : impl_->windows) {
        all.push_back(window.get());
    }
    return all;
}

// Not a remembered window: it starts exactly as described, and its state is not followed.
Result<void> Application::create_window(const WindowSettings& settings) {
    return impl_->create_window(settings);
}

const ApplicationDescription& Application::description() const {
    return impl_->description_;
}

} // namespace shell
