#pragma once
// The declarative description of an application: what the shell builds and allows.

#include "shell/access.hpp"
#include "shell/assets.hpp"
#include "shell/loading_look.hpp"
#include "shell/result.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace shell {

struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre_release;
    std::string build;
};

struct ApplicationIdentity {
    std::string product_name;
    std::string version;
    std::string identifier;
};

struct PackageIdentity {
    std::string name;
    SemanticVersion version;
    std::string authors;
    std::string description;
    std::string package_name;
};

enum class Theme { Light, Dark };
enum class TitleBarStyle { Visible, Transparent, Overlay };

struct WindowSettings {
    std::string label = "main";
    bool create = true;
    std::string url = "index.html";
    std::string title;
    double width = 800;
    double height = 600;
    std::optional<double> min_width, min_height, max_width, max_height;
    std::optional<double> x, y;
    bool center = false;
    std::optional<double> prevent_overflow_margin;
    std::optional<std::string> parent;

    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool fullscreen = false;
    bool maximized = false;
    bool visible = true;
    bool focus = true;
    bool focusable = true;
    bool decorations = true;
    bool shadow = true;
    bool transparent = false;
    bool always_on_top = false;
    bool always_on_bottom = false;
    bool visible_on_all_workspaces = false;
    bool skip_taskbar = false;
    bool content_protected = false;
    std::optional<Theme> theme;
    std::optional<std::uint32_t> background_color; // 0xRRGGBBAA

    std::optional<std::string> user_agent;
    std::optional<bool> devtools;
    bool drag_drop_enabled = true;
    bool zoom_hotkeys_enabled = false;
    bool incognito = false;
    bool javascript_disabled = false;
    std::optional<std::string> proxy_url;
    std::optional<bool> background_throttling;
    bool browser_extensions_enabled = false;
    bool use_https_scheme = false;
    std::optional<std::string> additional_browser_args;

    TitleBarStyle title_bar_style = TitleBarStyle::Visible;
    bool hidden_title = false;
    bool accept_first_mouse = false;
    std::optional<std::string> tabbing_identifier;
    std::optional<std::string> window_classname;
    bool allow_link_preview = true;
    bool disable_input_accessory_view = false;
};

struct SecuritySettings {
    std::optional<std::string> csp;
    std::optional<std::string> dev_csp;
    bool freeze_prototype = false;
    bool disable_csp_modification = false;
    bool asset_protocol_enabled = false;
    std::vector<std::string> asset_protocol_scope;
    bool isolation = false;
    std::vector<std::pair<std::string, std::string>> headers;
};

struct BuildSettings {
    std::string frontend_dist = "../src";
    std::optional<std::string> dev_url;
};

struct RpmSettings {
    std::string release = "1";
    std::uint32_t epoch = 0;
};

struct PackagingSettings {
    bool active = true;
    std::vector<std::string> targets = {"all"};
    std::vector<std::string> icons;
    RpmSettings rpm;
    bool appimage_bundle_media_framework = false;
    bool create_updater_artifacts = false;
};

// Straight (not premultiplied) RGBA, 8 bits a channel, rows from the top.
struct RawIcon {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

// Settings the shell does not read, and why:
// - the desktop cannot express them: WindowSettings::content_protected (X11 cannot keep a
//   window out of screenshots), title_bar_style, hidden_title (the window manager draws the
//   title bar), accept_first_mouse, tabbing_identifier, disable_input_accessory_view,
//   allow_link_preview (no such thing on this desktop or in this engine),
//   background_throttling, browser_extensions_enabled, additional_browser_args (the engine
//   has no switch for them), use_https_scheme (built-in content is always app://localhost);
// - no effect in this shell: prevent_overflow_margin (the window manager keeps windows on
//   screen), window_classname (the class is the program's name), zoom_hotkeys_enabled (the
//   shell binds no zoom keys); SecuritySettings::dev_csp, BuildSettings (the front-end is
//   compiled in: no development server, no folder read at run time), freeze_prototype,
//   disable_csp_modification, isolation, asset_protocol_enabled and asset_protocol_scope
//   (no asset protocol: the shell serves built-in content only);
//   ApplicationDescription::desktop_id_from_identifier and PackagingSettings, which only
//   the packaging reads.
struct ApplicationDescription {
    ApplicationIdentity identity;
    std::vector<WindowSettings> windows;
    bool global_page_api = false;
    bool desktop_id_from_identifier = false;
    SecuritySettings security;
    BuildSettings build;
    PackagingSettings packaging;
    PackageIdentity package;
    RawIcon default_window_icon;
    std::vector<std::string> page_api_scripts;
    std::shared_ptr<const AssetProvider> assets;
    // What the program grants of the modules' commands; the shell resolves it against the
    // catalogue the registered modules make.
    std::vector<access::Capability> capabilities;
    // Set when the first page of a window is a loading page the shell may draw natively.
    std::optional<LoadingLook> loading_look;
    // How long a top-level load may wait for the first sign of an answer before the window
    // shows its error page. Browsers wait minutes; a load that sends a body (a form's) is
    // never cut off by this.
    std::chrono::seconds no_answer_timeout{std::chrono::minutes(5)};
    // After this long on the loading page, a line under its ring says which server the
    // window is still waiting for; nothing is cancelled.
    std::chrono::seconds still_connecting_hint{10};
};

// Parses "MAJOR.MINOR.PATCH[-PRE][+BUILD]" as semantic versioning defines it.
Result<SemanticVersion> parse_semantic_version(std::string_view text);

} // namespace shell
