/*
 * Turns the options map of a page's call into WindowSettings. read_window_options first refuses
 * what a page may not set, then read_settings starts from the default settings and overwrites them
 * field by field. The first bad value stops the reading, so a caller gets either complete settings
 * or an error. Tables and short lists pair a key with a member pointer, which lets one loop read
 * many settings of the same type.
 */
#include "window_control/window_options.hpp"

#include <algorithm>
#include <glib.h>
#include <utility>

namespace shell {

namespace {

// X11 keeps sizes and positions in 16 bits.
constexpr double longest_length = 32767;

// The access rules name windows by label with patterns, so a label holds none of their signs.
bool is_label(std::string_view label) {
    return !label.empty() && std::ranges::all_of(label, [](char c) {
        return g_ascii_isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_';
    });
}

// An absent key leaves `into` as it was, so the default already in the settings stands.
Result<void> read_text(const Arguments& args, std::string_view key, std::string& into) {
    auto given = args.optional_system_text(key);
    if (!given) {
        return Error{given.error()};
    }
    if (given.value()) {
        into = std::move(*given.value());
    }
    return {};
}

// Here an absent key empties `into`, where the overload above would leave it alone. The type of
// the member decides which of the two runs.
Result<void> read_text(const Arguments& args, std::string_view key,
                       std::optional<std::string>& into) {
    auto given = args.optional_system_text(key);
    if (!given) {
        return Error{given.error()};
    }
    into = std::move(given).value();
    return {};
}

// An error and an absent number are both passed on as they came, so the caller still has to tell
// them apart. Both ends of the range are allowed: with a lowest of 1, the values 1 and 32767 pass
// and 0 is refused.
Result<std::optional<double>> read_length(const Arguments& args, std::string_view key,
                                          double lowest) {
    auto given = args.optional_number(key);
    if (!given || !given.value()) {
        return given;
    }
    if (*given.value() < lowest || *given.value() > longest_length) {
        return args.invalid(key, "expected from " + std::to_string(static_cast<int>(lowest)) +
                                     " to " + std::to_string(static_cast<int>(longest_length)) +
                                     " pixels");
    }
    return given;
}

// Ties a key to an on/off member. A new setting of this kind needs only a row in the table below,
// as the loop in read_settings walks the whole table.
struct Switch {
    std::string_view key;
    bool WindowSettings::*member;
};

constexpr Switch switches[] = {
    {"center", &WindowSettings::center},
    {"resizable", &WindowSettings::resizable},
    {"maximizable", &WindowSettings::maximizable},
    {"minimizable", &WindowSettings::minimizable},
    {"closable", &WindowSettings::closable},
    {"fullscreen", &WindowSettings::fullscreen},
    {"maximized", &WindowSettings::maximized},
    {"visible", &WindowSettings::visible},
    {"focus", &WindowSettings::focus},
    {"focusable", &WindowSettings::focusable},
    {"decorations", &WindowSettings::decorations},
    {"shadow", &WindowSettings::shadow},
    {"transparent", &WindowSettings::transparent},
    {"alwaysOnTop", &WindowSettings::always_on_top},
    {"alwaysOnBottom", &WindowSettings::always_on_bottom},
    {"visibleOnAllWorkspaces", &WindowSettings::visible_on_all_workspaces},
    {"skipTaskbar", &WindowSettings::skip_taskbar},
    {"contentProtected", &WindowSettings::content_protected},
    {"dragDropEnabled", &WindowSettings::drag_drop_enabled},
    {"zoomHotkeysEnabled", &WindowSettings::zoom_hotkeys_enabled},
    {"incognito", &WindowSettings::incognito},
    {"javascriptDisabled", &WindowSettings::javascript_disabled},
};

// The lowest value is kept per row because limits start at 0 while positions may be negative: a
// monitor can lie to the left of or above the origin.
struct Length {
    std::string_view key;
    std::optional<double> WindowSettings::*member;
    double lowest;
};

constexpr Length lengths[] = {
    {"minWidth", &WindowSettings::min_width, 0}, {"minHeight", &WindowSettings::min_height, 0},
    {"maxWidth", &WindowSettings::max_width, 0}, {"maxHeight", &WindowSettings::max_height, 0},
    {"x", &WindowSettings::x, -longest_length},  {"y", &WindowSettings::y, -longest_length},
};

// Writes straight into `settings`, so after an error some fields are already changed. The caller
// has to drop them then, as read_window_options does.
Result<void> read_settings(const Arguments& args, WindowSettings& settings) {
    auto label = args.system_text("label");
    if (!label) {
        return Error{label.error()};
    }
    // An empty label fails here as well. "tool-1" passes, while "tool*" does not, since it would
    // read as a pattern in the access rules.
    if (!is_label(label.value())) {
        return args.invalid("label", "a window label is letters, digits and -/:_ only, not \"" +
                                         label.value() + "\"");
    }
    settings.label = std::move(label).value();
    for (auto [key, member] :
         {std::pair{"url", &WindowSettings::url}, std::pair{"title", &WindowSettings::title}}) {
        if (auto read = read_text(args, key, settings.*member); !read) {
            return read;
        }
    }
    // The pairs in one braced list must share a type, so the texts are read in two loops, one for
    // each overload of read_text.
    for (auto [key, member] : {std::pair{"parent", &WindowSettings::parent},
                               std::pair{"userAgent", &WindowSettings::user_agent}}) {
        if (auto read = read_text(args, key, settings.*member); !read) {
            return read;
        }
    }
    // Width and height have defaults, which stay when the key is absent. A window cannot be 0
    // pixels wide, hence the lowest value of 1.
    for (auto [key, member] : {std::pair{"width", &WindowSettings::width},
                               std::pair{"height", &WindowSettings::height}}) {
        auto length = read_length(args, key, 1);
        if (!length) {
            return Error{length.error()};
        }
        settings.*member = length.value().value_or(settings.*member);
    }
    for (const Length& length : lengths) {
        auto read = read_length(args, length.key, length.lowest);
        if (!read) {
            return Error{read.error()};
        }
        // Assigned even when nothing was given: for these members an empty value means no limit or
        // no chosen place.
        settings.*length.member = read.value();
    }
    for (const Switch& option : switches) {
        auto read = args.optional_boolean(option.key);
        if (!read) {
            return Error{read.error()};
        }
        // Absent keeps the default, which is not the same as false: a switch that is on by default
        // goes off only when the page says so.
        settings.*option.member = read.value().value_or(settings.*option.member);
    }
    auto theme = args.optional_text("theme");
    if (!theme) {
        return Error{theme.error()};
    }
    // Only "light" and "dark" get past this check, so the choice below can take whatever is not
    // "dark" as light. An absent theme leaves the setting untouched.
    if (theme.value() && *theme.value() != "light" && *theme.value() != "dark") {
        return args.invalid("theme", "unknown theme \"" + *theme.value() + "\"");
    }
    if (theme.value()) {
        settings.theme = *theme.value() == "dark" ? Theme::Dark : Theme::Light;
    }
    auto colour = read_colour(args, "backgroundColor");
    if (!colour) {
        return Error{colour.error()};
    }
    settings.background_color = colour.value();
    return {};
}

// What a page may not choose for a window: tools that take the page apart, and a proxy,
// which decides what every plain-HTTP page shown in the window is.
Result<void> refuse_what_only_the_program_sets(const Arguments& args) {
    auto devtools = args.optional_boolean("devtools");
    if (!devtools) {
        return Error{devtools.error()};
    }
    // An explicit false is let through, as it asks for nothing a page may not have.
    if (devtools.value().value_or(false)) {
        return args.invalid("devtools", "a page cannot turn developer tools on");
    }
    auto proxy = args.value("proxyUrl");
    if (!proxy) {
        return Error{proxy.error()};
    }
    // Anything but null is refused, whatever its kind, so the value itself is never looked at.
    if (!proxy.value().is_null()) {
        return args.invalid("proxyUrl", "a page cannot choose the proxy of a window");
    }
    return {};
}

} // namespace

Result<WindowSettings> read_window_options(std::string_view command, const Payload& payload) {
    const Arguments args(command, payload);
    auto options = args.value("options");
    if (!options) {
        return Error{options.error()};
    }
    if (!options.value().is_object()) {
        return args.invalid("options", "expected a map of window settings, not " +
                                           describe_value(options.value()));
    }
    // The inner map becomes a payload of its own, so the readers that serve a call's arguments
    // also serve the settings inside it, and errors name the inner key.
    const Payload given = std::move(options).value();
    const Arguments option_args(command, given);
    // Done before any setting is read: a forbidden key is reported even when the label is wrong
    // too.
    if (auto refused = refuse_what_only_the_program_sets(option_args); !refused) {
        return Error{refused.error()};
    }
    WindowSettings settings;
    if (auto read = read_settings(option_args, settings); !read) {
        return Error{read.error()};
    }
    return settings;
}

Result<std::optional<std::uint32_t>> read_colour(const Arguments& args, std::string_view key) {
    auto value = args.value(key);
    if (!value) {
        return Error{value.error()};
    }
    const nlohmann::json& channels = value.value();
    if (channels.is_null()) {
        return std::optional<std::uint32_t>();
    }
    // The count and the kind are tested before a channel is converted, because `get` would also
    // turn 1.5 or true into a whole number. Such values are refused, not rounded.
    const bool fits =
        channels.is_array() && (channels.size() == 3 || channels.size() == 4) &&
        std::ranges::all_of(channels, [](const nlohmann::json& c) {
            return c.is_number_integer() && c.get<long long>() >= 0 && c.get<long long>() <= 255;
        });
    if (!fits) {
        return args.invalid(key, "expected [r, g, b] or [r, g, b, a] from 0 to 255");
    }
    std::uint32_t rgba = 0;
    // Moves the channels in from the right, red first, and fills a missing fourth with 0xff, which
    // is opaque. [255, 128, 0] grows from 0xff through 0xff80 and 0xff8000 to 0xff8000ff.
    for (std::size_t i = 0; i < 4; ++i) {
        rgba = rgba << 8 | (i < channels.size() ? channels[i].get<std::uint32_t>() : 0xff);
    }
    return std::optional<std::uint32_t>(rgba);
}

} // namespace shell
