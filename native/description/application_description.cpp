/*
 * Gathers the program's fixed settings into the one value that the shell application is built
 * from. Small helpers fill the window, packaging and package parts, and
 * build_application_description joins them with the embedded icon, assets and loading look, the
 * page scripts and the access rule. The only exception thrown here is for a version text that does
 * not parse; run() calls this on a thread of its own, where it is caught and kept as text.
 */
#include "application_description.hpp"

#include "access_rules.hpp"
#include "shell/embedded_frontend.hpp"
#include "shell/embedded_loading_look.hpp"

#include <opener/link_opener.hpp>
#include <shell/page_api.hpp>
#include <stdexcept>

namespace assistant {

namespace {

// Used twice, as plain text in the identity and parsed in the package identity, so both carry the
// same version.
constexpr std::string_view version_text = "0.1.0";

// The label is a key for other code: NavigationHook looks the window up as "main" and the
// capability names the same label, so the three must change together.
shell::WindowSettings main_window() {
    shell::WindowSettings window;
    window.label = "main";
    window.create = true;
    window.url = "index.html";
    window.title = "Zelnor IT Assistant";
    window.width = 600;
    window.height = 700;
    window.min_width = 400;
    window.min_height = 550;
    window.allow_link_preview = false;
    return window;
}

shell::PackagingSettings packaging() {
    shell::PackagingSettings settings;
    settings.active = true;
    settings.targets = {"all"};
    settings.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                      "icons/icon.icns", "icons/icon.ico"};
    settings.rpm = {"1", 0};
    settings.appimage_bundle_media_framework = false;
    return settings;
}

shell::PackageIdentity package_identity() {
    auto version = shell::parse_semantic_version(version_text);
    if (!version) {
        throw std::runtime_error("invalid package version: " + version.error());
    }
    return {"assistant", std::move(version).value(), "you", "A desktop web-view application",
            "assistant"};
}

} // namespace

shell::ApplicationDescription build_application_description() {
    shell::ApplicationDescription description;
    description.identity = {"assistant", std::string(version_text), "com.zelnorix.assistant"};
    description.windows = {main_window()};
    description.global_page_api = true;
    description.desktop_id_from_identifier = false;
    description.security = {};
    description.build = {"../src", std::nullopt};
    description.packaging = packaging();
    description.package = package_identity();
    description.default_window_icon = shell::embedded::default_window_icon();
    description.page_api_scripts = {std::string(shell::page_api_script()),
                                    opener::page_api_script()};
    description.assets = shell::embedded::builtin_assets();
    description.capabilities = {main_window_capability()};
    // The loading page as src/styles.css draws it, so the shell can draw the same ring.
    description.loading_look = shell::embedded::loading_look();
    return description;
}

} // namespace assistant
