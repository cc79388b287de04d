/*
 * Lets pages build menus from entries in the resource table, change them, and show them as window
 * bars, as the application's bar or as popups. A command finds its entry by resource id, changes
 * the shared object and then calls `changed()` on the menus service, whose watcher passes the news
 * to `MenuState`. New entries get their ids only after the checks have passed, so a refused call
 * leaves none of them in the table. `handle` and `window_opened` attach the application to the
 * state before they use it.
 */
#include "images/image_resource.hpp"
#include "menus/default_menu.hpp"
#include "menus/menu_description.hpp"
#include "menus/menu_state.hpp"
#include "modules/core_modules.hpp"
#include "shell/arguments.hpp"
#include "shell/command_table.hpp"
#include "window_control/window_target.hpp"

namespace shell {

namespace {

// The short form that `items` and `get` answer. It leaves out an entry's own items; a page asks
// for those with the `rid` given here.
nlohmann::json summary(const MenuEntry& entry) {
    return {{"rid", entry.rid},
            {"kind", menu_kind_name(entry.kind)},
            {"id", entry.id},
            {"text", entry.text}};
}

class MenuModule final : public Module {
  public:
    explicit MenuModule(std::shared_ptr<CoreServices> services)
        : state_(std::make_shared<MenuState>(services)) {
        // The menus service keeps these callbacks, so a strong pointer in them would keep the
        // state alive after the module is gone. With a weak one `lock` then gives null and the
        // callback does nothing. `services` can still be used here because the state was given a
        // copy of the pointer. It must not be null.
        const std::weak_ptr<MenuState> weak = state_;
        services->menus->watch({[weak] {
                                    if (auto state = weak.lock()) {
                                        state->changed();
                                    }
                                },
                                [weak](std::uint64_t rid) {
                                    if (auto state = weak.lock()) {
                                        state->menu_closed(rid);
                                    }
                                }});
    }

    std::string_view name() const override { return "menu"; }
    bool handle(ModuleCall& call) override {
        // The constructor is given no application, so the state receives it with each call, before
        // the command runs.
        state_->attach(call.app);
        return run_command(commands_, call);
    }
    std::vector<CommandSpec> commands() const override { return command_specs(commands_); }
    void window_opened(Application& app, WebviewWindow&) override {
        state_->attach(app);
        state_->changed(); // a menu for every window reaches this one too
    }
    void document_ended(Application&, const std::string& webview) override {
        state_->document_ended(webview);
    }

  private:
    CoreServices& services() { return state_->services(); }

    // The two functions through which the menu builders turn resource ids in a description into
    // objects: the first finds entries, the second pictures. Both give null for an id they cannot
    // find. They capture `this` and are made anew for each use.
    MenuLookups lookups() {
        return {[this](std::uint64_t rid) -> std::shared_ptr<MenuEntry> {
                    auto found = services().resources.find_as<MenuResource>(rid);
                    return found ? found->entry : nullptr;
                },
                [this](std::uint64_t rid) -> std::shared_ptr<const RgbaImage> {
                    // The two-argument `shared_ptr` below points at the image but shares ownership
                    // of the whole resource, so no pixels are copied.
                    auto found = services().resources.find_as<ImageResource>(rid);
                    // The icon keeps the picture alive after the page closes it.
                    return found ? std::shared_ptr<const RgbaImage>(found, &found->image) : nullptr;
                }};
    }

    // Gives resource ids, owned by the calling document, to entries just made.
    void keep(const ModuleCall& call, const std::vector<std::shared_ptr<MenuEntry>>& made) {
        // The id is written back into the entry, where `summary` and the create commands read it.
        // `add` is not checked for failure here, so callers must first ask `room_for` with the
        // same number of entries.
        for (const auto& entry : made) {
            entry->rid = services().resources.add(
                std::make_shared<MenuResource>(entry, services().menus), call.caller.webview);
        }
    }

    // `key` names the argument that holds the id: "rid" for the entry a command acts on, "item"
    // for the one `remove` takes out. An unknown id becomes an error, so the entry in a successful
    // result comes from an open resource.
    Result<std::shared_ptr<MenuEntry>> entry_of(const Arguments& args, std::string_view key) {
        auto rid = args.whole_number(key);
        if (!rid) {
            return Error{rid.error()};
        }
        auto found = services().resources.find_as<MenuResource>(rid.value());
        if (!found) {
            return Error{"no menu entry is open under resource id " + std::to_string(rid.value())};
        }
        return found->entry;
    }

    Result<std::shared_ptr<MenuEntry>> target(const Arguments& args) {
        return entry_of(args, "rid");
    }

    Result<std::shared_ptr<MenuEntry>> menu_of(const Arguments& args) {
        auto entry = target(args);
        // A failed lookup skips this test and is returned as it is, so the page sees the first
        // thing that went wrong.
        if (entry && !holds_items(entry.value()->kind)) {
            return Error{"resource id " + std::to_string(entry.value()->rid) + " is " +
                         menu_kind_with_article(entry.value()->kind) + ", not a menu or submenu"};
        }
        return entry;
    }

    // The entry, if the property applies to its kind.
    Result<std::shared_ptr<MenuEntry>> having(const Arguments& args, bool (*applies)(MenuKind),
                                              std::string_view what) {
        // `what` ends the sentence "... has no ...", so it must be worded to fit, as "shortcut"
        // is, or "checked state; only check items do".
        auto entry = target(args);
        if (entry && !applies(entry.value()->kind)) {
            return Error{menu_kind_with_article(entry.value()->kind) + " has no " +
                         std::string(what)};
        }
        return entry;
    }

    using Entry = std::shared_ptr<MenuEntry>;

    // What the setters act on: the menu or submenu under the call's "rid", or the entry there
    // if its kind has the property `what`.
    auto menu_named() {
        // Gives back a function and not an entry, because the arguments it searches do not exist
        // until `on_target` handles the call.
        return [this](ModuleCall&, const Arguments& args) { return menu_of(args); };
    }
    auto entry_having(bool (*applies)(MenuKind), std::string_view what) {
        // The `string_view` is captured without its text, which therefore has to outlive the
        // returned function. The callers pass string literals.
        return [this, applies, what](ModuleCall&, const Arguments& args) {
            return having(args, applies, what);
        };
    }

    // The kit's setters, on those.
    template <typename Act> CommandResult menu_action(ModuleCall& call, Act act) {
        return on_target(call, menu_named(), act);
    }
    template <typename Act>
    CommandResult entry_action(ModuleCall& call, bool (*applies)(MenuKind), std::string_view what,
                               Act act) {
        return on_target(call, entry_having(applies, what), act);
    }

    CommandResult create(ModuleCall& call) {
        // The whole payload is the description, not a field inside it, so it is taken from the
        // call directly. A payload of raw bytes holds no JSON and is refused.
        const auto* description = std::get_if<nlohmann::json>(&call.payload);
        if (description == nullptr) {
            return Error{"invalid menu entry for command `new`: expected a map of its fields"};
        }
        // Gathers the entries the builder creates, nested ones included, since each needs a
        // resource id and not just the one on top.
        std::vector<std::shared_ptr<MenuEntry>> made;
        auto entry = build_menu_entry(*description, lookups(), made);
        if (!entry) {
            return Error{"invalid menu entry for command `new`: " + entry.error()};
        }
        // Room for the whole menu is checked before any of it is added. A submenu described with
        // three new items needs four places; if there are only three, the call fails and nothing
        // is kept.
        if (auto room = services().resources.room_for(call.caller.webview, made.size()); !room) {
            return Error{room.error()};
        }
        keep(call, made);
        // Can only be read after `keep`, which is what sets it.
        return nlohmann::json(entry.value()->rid);
    }

    CommandResult create_default(ModuleCall& call) {
        auto menu = make_default_menu();
        // The list has to include the menu itself, because the `rid` answered below is set by
        // `keep` along with those of its items.
        const auto entries = all_entries(menu);
        if (auto room = services().resources.room_for(call.caller.webview, entries.size()); !room) {
            return Error{room.error()};
        }
        keep(call, entries);
        return nlohmann::json(menu->rid);
    }

    enum class Place { Start, End, Given };

    // append, prepend and insert (at the given "position").
    CommandResult put(ModuleCall& call, Place place) {
        return menu_action(call, [&](const Entry& menu, const Arguments& args) -> Result<void> {
            // In a menu of three items, prepend inserts at 0 and append at 3, just past the last.
            // A position given by the page replaces this value and goes to `insert_entries` as it
            // is.
            std::size_t at = place == Place::Start ? 0 : menu->items.size();
            if (place == Place::Given) {
                auto position = args.whole_number("position");
                if (!position) {
                    return Error{position.error()};
                }
                at = position.value();
            }
            auto items = args.value("items");
            if (!items) {
                return Error{items.error()};
            }
            // Null is an error here and not an empty list, so a call without entries does not pass
            // for one that added some.
            if (items.value().is_null()) {
                return args.invalid("items", "expected menu entries: resource ids or descriptions");
            }
            // Holds just the entries created for this call. `entries` is the full list to insert,
            // which can also name entries that already have an id; those must not be given a
            // second one or counted against the room.
            std::vector<std::shared_ptr<MenuEntry>> made;
            auto entries = build_menu_entries(items.value(), lookups(), made);
            if (!entries) {
                return args.invalid("items", entries.error());
            }
            // Asked before the menu is touched: if the table turned out to be full after the
            // insertion, the menu would hold entries without ids.
            if (auto room = services().resources.room_for(call.caller.webview, made.size());
                !room) {
                return Error{room.error()};
            }
            // On a refusal the new entries have no ids yet, so they are simply freed when the
            // function returns.
            if (auto done = insert_entries(*menu, entries.value(), at); !done) {
                return done;
            }
            // The ids are given out before the change is announced, so that a watcher finds the
            // new entries complete.
            keep(call, made);
            services().menus->changed();
            return {};
        });
    }

    CommandResult remove(ModuleCall& call) {
        return menu_action(call, [this](const Entry& menu, const Arguments& args) -> Result<void> {
            // Two ids are involved: "rid" is the menu and "item" the entry to take out of it. The
            // entry's resource is not closed here, so the page can go on using its id, for
            // instance to insert it elsewhere.
            auto item = entry_of(args, "item");
            if (!item) {
                return Error{item.error()};
            }
            if (auto done = remove_entry(*menu, *item.value()); !done) {
                return done;
            }
            services().menus->changed();
            return {};
        });
    }

    CommandResult remove_at(ModuleCall& call) {
        return menu_action(call, [this](const Entry& menu, const Arguments& args) -> Result<void> {
            auto position = args.whole_number("position");
            if (!position) {
                return Error{position.error()};
            }
            // A refused position returns before `changed()`, so the watchers are not told of a
            // change that did not happen.
            if (auto done = remove_entry_at(*menu, position.value()); !done) {
                return done;
            }
            services().menus->changed();
            return {};
        });
    }

    CommandResult items(ModuleCall& call) {
        auto menu = menu_of(Arguments(call.command, call.payload));
        if (!menu) {
            return Error{menu.error()};
        }
        // Made an array from the start, because a default JSON value is null and a menu without
        // items has to answer an empty list.
        nlohmann::json list = nlohmann::json::array();
        for (const auto& item : menu.value()->items) {
            list.push_back(summary(*item));
        }
        return list;
    }

    CommandResult get(ModuleCall& call) {
        const Arguments args(call.command, call.payload);
        auto menu = menu_of(args);
        if (!menu) {
            return Error{menu.error()};
        }
        auto id = args.text("id");
        if (!id) {
            return Error{id.error()};
        }
        if (id.value().empty()) {
            return args.invalid("id", "an id cannot be empty");
        }
        auto found = find_entry(*menu.value(), id.value());
        // An id that matches nothing is not an error: the page gets null and can use the call to
        // test whether an entry exists.
        return found ? summary(*found) : nlohmann::json(nullptr);
    }

    CommandResult text(ModuleCall& call) {
        // A kind without text, going by `has_text`, answers an error and not an empty string,
        // which could be mistaken for a real text.
        auto entry = having(Arguments(call.command, call.payload), has_text, "text");
        if (!entry) {
            return Error{entry.error()};
        }
        return nlohmann::json(entry.value()->text);
    }

    CommandResult set_text(ModuleCall& call) {
        return entry_action(call, has_text, "text",
                            [this](const Entry& entry, const Arguments& args) -> Result<void> {
                                auto text = args.text("text");
                                if (!text) {
                                    return Error{text.error()};
                                }
                                // The entry is shared by the menus that hold it, so the new text
                                // is stored once and announced afterwards, when a watcher can
                                // already read it.
                                entry->text = std::move(text).value();
                                services().menus->changed();
                                return {};
                            });
    }

    // enabled (any entry) and checked (check items only).
    struct Flag {
        // The argument from which `set_flag` takes the new state; `flag` has no use for it.
        std::string_view key;
        // Tells whether entries of a kind have this flag at all; `having` turns a "no" into an
        // error.
        bool (*applies)(MenuKind);
        // A pointer to the member and not to a value, so that one getter and one setter serve both
        // flags on whatever entry the call names.
        bool MenuEntry::*member;
        std::string_view missing; // "an item has no ..."
    };
    // Static, because the setter's callback refers to the flag by reference and its text by
    // `string_view`; both stay good for the whole run.
    static constexpr Flag enabled_flag{"enabled", [](MenuKind) { return true; },
                                       &MenuEntry::enabled, "enabled state"};
    static constexpr Flag checked_flag{"checked",
                                       [](MenuKind kind) { return kind == MenuKind::Check; },
                                       &MenuEntry::checked, "checked state; only check items do"};

    CommandResult flag(ModuleCall& call, const Flag& flag) {
        auto entry = having(Arguments(call.command, call.payload), flag.applies, flag.missing);
        if (!entry) {
            return Error{entry.error()};
        }
        // `flag.member` is read before `.*` is applied, so with `checked_flag` this is the entry's
        // `checked` field.
        return nlohmann::json((*entry.value()).*flag.member);
    }

    // Switches a flag for the entry under "rid" and announces it. The callback has no error of its
    // own to return: whether the entry has the flag is settled by `entry_having` beforehand.
    CommandResult set_flag(ModuleCall& call, const Flag& flag) {
        return on_flag(call, entry_having(flag.applies, flag.missing), flag.key,
                       [this, &flag](const Entry& entry, bool on) {
                           (*entry).*flag.member = on;
                           services().menus->changed();
                       });
    }

    // A property given as a description (a shortcut, an icon) that `apply` checks and sets.
    using SetDescribed = Result<void> (*)(MenuEntry&, const nlohmann::json&, const MenuLookups&);
    // `applies` and `what` choose the entry as they do for the other setters, while `key` is both
    // the argument read and the field named in an error. `apply` receives the lookups as well,
    // since a description may refer to an open resource, as an icon does to an image.
    CommandResult set_described(ModuleCall& call, bool (*applies)(MenuKind), std::string_view what,
                                const char* key, SetDescribed apply) {
        return entry_action(call, applies, what,
                            [&](const Entry& entry, const Arguments& args) -> Result<void> {
                                auto value = args.value(key);
                                if (!value) {
                                    return Error{value.error()};
                                }
                                // `apply` checks and sets in one step, so its failure is reported
                                // as a fault of the argument and the change is not announced.
                                if (auto done = apply(*entry, value.value(), lookups()); !done) {
                                    return args.invalid(key, done.error());
                                }
                                services().menus->changed();
                                return {};
                            });
    }

    CommandResult set_as_window_menu(ModuleCall& call) {
        return menu_action(call, [&](const Entry& menu, const Arguments&) -> Result<void> {
            // The menu comes from "rid" and the window from an argument of its own, so a page can
            // set the bar of a window other than its own if `target_window` lets it.
            auto window = target_window(call, "window", "window");
            if (!window) {
                return Error{window.error()};
            }
            // The calling web view goes along with the menu, so the state knows whose document set
            // it. The same name comes back through `document_ended`.
            state_->set_window_menu(window.value()->label(), menu, call.caller.webview);
            return {};
        });
    }

    // X11 has no menu of the whole application: it becomes the bar of every window that has
    // no menu of its own, windows opened later included.
    CommandResult set_as_app_menu(ModuleCall& call) {
        return menu_action(call, [&](const Entry& menu, const Arguments&) -> Result<void> {
            state_->set_app_menu(menu, call.caller.webview);
            return {};
        });
    }

    CommandResult popup(ModuleCall& call) {
        return menu_action(call, [&](const Entry& menu, const Arguments& args) -> Result<void> {
            auto window = target_window(call, "window", "window");
            if (!window) {
                return Error{window.error()};
            }
            auto position = args.value("position");
            if (!position) {
                return Error{position.error()};
            }
            // Stays empty when the position is null, which leaves the choice of the place to
            // `MenuState::popup`.
            std::optional<std::pair<double, double>> at;
            if (!position.value().is_null()) {
                const nlohmann::json& p = position.value();
                // The order matters: on a const object nlohmann's `operator[]` must not be used
                // with a key that is missing, so `contains` comes first. A position of {x: 10}
                // stops at the missing "y" and is refused.
                if (!p.is_object() || !p.contains("x") || !p.contains("y") || !p["x"].is_number() ||
                    !p["y"].is_number()) {
                    return args.invalid("position",
                                        "expected {x, y} in device pixels of the web view");
                }
                // Kept as doubles, so a position such as 10.5 is passed on without being cut to a
                // whole number.
                at = std::pair{p["x"].get<double>(), p["y"].get<double>()};
            }
            return state_->popup(*window.value(), *menu, at);
        });
    }

    // These place a menu in another desktop's application menu; X11 has no such place, so
    // the call answers null and changes nothing.
    static CommandResult no_such_place(ModuleCall&) { return nlohmann::json(nullptr); }

    // Shared so that the callbacks registered in the constructor can hold it weakly; the module
    // has the owning pointer.
    std::shared_ptr<MenuState> state_;
    const CommandTable commands_ = {
        {"new", [this](ModuleCall& call) { return create(call); }},
        {"create_default", [this](ModuleCall& call) { return create_default(call); }},
        {"append", [this](ModuleCall& call) { return put(call, Place::End); }},
        {"prepend", [this](ModuleCall& call) { return put(call, Place::Start); }},
        {"insert", [this](ModuleCall& call) { return put(call, Place::Given); }},
        {"remove", [this](ModuleCall& call) { return remove(call); }},
        {"remove_at", [this](ModuleCall& call) { return remove_at(call); }},
        {"items", [this](ModuleCall& call) { return items(call); }},
        {"get", [this](ModuleCall& call) { return get(call); }},
        {"text", [this](ModuleCall& call) { return text(call); }},
        {"set_text", [this](ModuleCall& call) { return set_text(call); }},
        {"is_enabled", [this](ModuleCall& call) { return flag(call, enabled_flag); }},
        {"set_enabled", [this](ModuleCall& call) { return set_flag(call, enabled_flag); }},
        {"is_checked", [this](ModuleCall& call) { return flag(call, checked_flag); }},
        {"set_checked", [this](ModuleCall& call) { return set_flag(call, checked_flag); }},
        {"set_accelerator",
         [this](ModuleCall& call) {
             // `set_menu_accelerator` needs no lookups, so a lambda with the third parameter fits
             // it to `SetDescribed`. It captures nothing, which is what lets it turn into a plain
             // function pointer.
             return set_described(
                 call, has_accelerator, "shortcut", "accelerator",
                 [](MenuEntry& entry, const nlohmann::json& value, const MenuLookups&) {
                     return set_menu_accelerator(entry, value);
                 });
         }},
        {"set_icon",
         [this](ModuleCall& call) {
             // Icons are allowed on the kinds that have text. `set_menu_icon` already takes the
             // lookups, so it is passed as it is.
             return set_described(call, has_text, "icon", "icon", set_menu_icon);
         }},
        {"set_as_window_menu", [this](ModuleCall& call) { return set_as_window_menu(call); }},
        {"set_as_app_menu", [this](ModuleCall& call) { return set_as_app_menu(call); }},
        {"set_as_help_menu_for_nsapp", no_such_place},
        {"set_as_windows_menu_for_nsapp", no_such_place},
        {"popup", [this](ModuleCall& call) { return popup(call); }},
    };
};

} // namespace

// The pointer is moved on, but the module still reaches the same shared services through its
// state, so ids given out by the image module can be used for icons here.
std::unique_ptr<Module> make_menu_module(std::shared_ptr<CoreServices> services) {
    return std::make_unique<MenuModule>(std::move(services));
}

} // namespace shell
