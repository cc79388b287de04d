/*
 * Answers page commands about the program as a whole: what its description says of it, how it was
 * packaged, whether its windows show, its light or dark theme and its default icon. A call comes
 * in through `handle`, is looked up in `commands_` and ends as JSON or an `Error`. The theme lives
 * in GTK's settings for the whole process, not in the module. The shared services are needed just
 * for the icon, which is stored in the resource table for the calling web view.
 */
#include "images/image_resource.hpp"
#include "modules/app/package_format.hpp"
#include "modules/core_modules.hpp"
#include "shell/application.hpp"
#include "shell/arguments.hpp"
#include "shell/command_table.hpp"
#include "shell/page_api.hpp"

#include <gtk/gtk.h>
#include <optional>

namespace shell {

namespace {

// Joins the parts as semantic versioning writes them: 1.2.3 with pre-release "beta.1" and build
// "7" gives "1.2.3-beta.1+7". An empty part leaves out its separator too.
std::string version_text(const SemanticVersion& v) {
    std::string text =
        std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
    if (!v.pre_release.empty()) {
        text += "-" + v.pre_release;
    }
    if (!v.build.empty()) {
        text += "+" + v.build;
    }
    return text;
}

// Sets the same visibility on each listed window without noting what it was before, so `app_show`
// also shows a window that had been hidden on its own.
CommandResult show_all(ModuleCall& call, bool visible) {
    for (WebviewWindow* window : call.app.webview_windows()) {
        gtk_widget_set_visible(GTK_WIDGET(window->gtk_window()), visible);
    }
    return nlohmann::json(nullptr);
}

// {value: "light" | "dark" | null}; null gives the choice back to the desktop. GTK 3 themes
// the whole application, and the pages' colour scheme follows.
CommandResult set_app_theme(ModuleCall& call) {
    const Arguments args(call.command, call.payload);
    auto theme = args.optional_text("value");
    if (!theme) {
        return Error{theme.error()};
    }
    // `theme.value()` is itself an optional: empty means no theme was given, which passes this
    // check and selects the desktop's choice below.
    if (theme.value() && *theme.value() != "light" && *theme.value() != "dark") {
        return args.invalid("value", "unknown theme \"" + *theme.value() + "\"");
    }
    GtkSettings* settings = gtk_settings_get_default();
    // Static, so that it outlasts the call: the setting must be read before the first
    // `g_object_set` below overwrites it. With a light desktop, "dark" and then null ends at light
    // again; read later, the property would only give back "dark".
    static std::optional<bool> desktop_choice;
    if (!desktop_choice) {
        // `g_object_get` writes a `gboolean`, which is an int, so the address of a C++ `bool`
        // would not do here.
        gboolean dark = FALSE;
        g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
        desktop_choice = dark != FALSE;
    }
    const bool dark = theme.value() ? *theme.value() == "dark" : *desktop_choice;
    g_object_set(settings, "gtk-application-prefer-dark-theme", dark, nullptr);
    return nlohmann::json(nullptr);
}

class AppModule final : public Module {
  public:
    explicit AppModule(std::shared_ptr<CoreServices> services) : services_(std::move(services)) {}

    std::string_view name() const override { return "app"; }
    bool handle(ModuleCall& call) override { return run_command(commands_, call); }
    std::vector<CommandSpec> commands() const override { return command_specs(commands_); }

  private:
    // The icon windows show unless given their own, as an image the page can read; null
    // when the program has none.
    CommandResult default_window_icon(ModuleCall& call) {
        const RawIcon& icon = call.app.description().default_window_icon;
        // Tested before an image is made, so a program without an icon adds nothing to the
        // resource table.
        if (icon.width == 0 || icon.height == 0) {
            return nlohmann::json(nullptr);
        }
        return keep_image(services_->resources, call.caller.webview,
                          make_rgba_image(icon.rgba, icon.width, icon.height));
    }

    std::shared_ptr<CoreServices> services_;
    // Entries that use the services capture `this`, so the table is only good as long as its
    // module stays at the same address.
    const CommandTable commands_ = {
        {"name",
         [](ModuleCall& call) -> CommandResult {
             return nlohmann::json(call.app.description().package.name);
         }},
        {"version",
         [](ModuleCall& call) -> CommandResult {
             return nlohmann::json(version_text(call.app.description().package.version));
         }},
        {"identifier",
         [](ModuleCall& call) -> CommandResult {
             return nlohmann::json(call.app.description().identity.identifier);
         }},
        {"bundle_type",
         [](ModuleCall&) -> CommandResult {
             // A marker that matches no known format, such as the "UNK" of a plain build, reaches
             // the page as null.
             auto format = package_format();
             return format ? nlohmann::json(*format) : nlohmann::json(nullptr);
         }},
        {"shell_version",
         [](ModuleCall&) -> CommandResult { return nlohmann::json(std::string(version)); }},
        {"app_hide", on_request([](ModuleCall& call) { return show_all(call, false); })},
        {"app_show", on_request([](ModuleCall& call) { return show_all(call, true); })},
        {"default_window_icon",
         on_request([this](ModuleCall& call) { return default_window_icon(call); })},
        {"fetch_data_store_identifiers",
         not_offered("data stores under identifiers are a feature of another platform's engine")},
        {"remove_data_store",
         not_offered("data stores under identifiers are a feature of another platform's engine")},
        {"set_app_theme", on_request(set_app_theme)},
        {"set_dock_visibility", not_offered("the desktop has no dock this program can leave")},
    };
};

} // namespace

std::unique_ptr<Module> make_app_module(std::shared_ptr<CoreServices> services) {
    return std::make_unique<AppModule>(std::move(services));
}

} // namespace shell
