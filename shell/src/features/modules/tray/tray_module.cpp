// Status icons for pages: each is a TrayItem on the session bus, kept in the resource table
// and owned by the document that made it, so it leaves the bus when that document goes.
//
// Commands (rid: the icon's resource id):
//   new {id?, icon?: image rid, tooltip?, title?, menu?: menu rid,
//        showMenuOnLeftClick?}                          -> rid
//   get_by_id {id}                                      -> rid or null
//   remove_by_id {id}                                   -> null
//   set_icon {rid, icon: image rid | null}              -> null
//   set_title {rid, title: text | null}                 -> null
//   set_tooltip {rid, tooltip: text | null}             -> null
//   set_visible {rid, visible}                          -> null   (Status Active / Passive)
//   set_icon_as_template {rid, asTemplate}              -> null   (accepted, no effect here)
//   set_temp_dir_path {path: absolute | null}           -> null   (accepted, no effect here)
//   set_menu {rid, menu: menu rid | null}               -> null
//   set_show_menu_on_left_click {rid, onLeft}           -> null   (default: true)
// What the desktop reports goes to the pages of the window that made the icon as
//   "shell://tray" {id, rid, kind: "click" | "middle-click" | "context-menu", x, y}
//   "shell://tray" {id, rid, kind: "scroll", delta, orientation}
// and whether the desktop shows it at all (a status icon watcher took it, or went) as
//   "shell://tray" {id, rid, kind: "registered" | "unregistered"}
// An icon's menu is a menu or submenu of the menu module, exported with the icon; the entries
// chosen in it reach the page as those of any menu do (menu_activation.hpp), and closing the
// menu's resource takes it off the icon.

#include "images/image_resource.hpp"
#include "menus/menu_activation.hpp"
#include "menus/menu_resource.hpp"
#include "modules/core_modules.hpp"
#include "modules/tray/tray_item.hpp"
#include "shell/arguments.hpp"
#include "shell/command_table.hpp"

namespace shell {

namespace {

constexpr std::string_view tray_event = "shell://tray";

struct TrayResource final : Resource {
    explicit TrayResource(std::unique_ptr<TrayItem> tray) : item(std::move(tray)) {}
    std::unique_ptr<TrayItem> item;
};

class TrayModule final : public Module {
  public:
    explicit TrayModule(std::shared_ptr<CoreServices> services) : services_(std::move(services)) {
        services_->menus->watch({[alive = std::weak_ptr<TrayModule*>(alive_)] {
                                     if (auto self = alive.lock()) {
                                         (*self)->menus_changed();
                                     }
                                 },
                                 [alive = std::weak_ptr<TrayModule*>(alive_)](std::uint64_t rid) {
                                     if (auto self = alive.lock()) {
                                         (*self)->menu_closed(rid);
                                     }
                                 }});
    }

    std::string_view name() const override { return "tray"; }
    bool handle(ModuleCall& call) override { return run_command(commands_, call); }
    std::vector<CommandSpec> commands() const override { return command_specs(commands_); }

  private:
    using Tray = std::shared_ptr<TrayResource>;

    // What the setters act on: the icon under the call's "rid".
    auto icon_named() {
        return [this](ModuleCall&, const Arguments& args) -> Result<Tray> {
            auto rid = args.whole_number("rid");
            if (!rid) {
                return Error{rid.error()};
            }
            auto found = services_->resources.find_as<TrayResource>(rid.value());
            if (!found) {
                return Error{"no tray icon is open under resource id " +
                             std::to_string(rid.value())};
            }
            return found;
        };
    }

    // The kit's setters, on that icon.
    template <typename Act> CommandResult icon_action(ModuleCall& call, Act act) {
        return on_target(call, icon_named(), act);
    }

    template <typename Apply>
    CommandResult icon_flag(ModuleCall& call, std::string_view key, Apply apply) {
        return on_flag(call, icon_named(), key, apply);
    }

    // The rid of the icon with that id, if one is still open.
    std::optional<ResourceTable::Id> open_id(const std::string& id) {
        auto found = ids_.find(id);
        if (found == ids_.end()) {
            return std::nullopt;
        }
        if (!services_->resources.find_as<TrayResource>(found->second)) {
            ids_.erase(found); // its document went, or the page closed it
            return std::nullopt;
        }
        return found->second;
    }

    // Every open icon, with its rid.
    std::vector<std::shared_ptr<TrayResource>> open_icons() {
        std::vector<std::shared_ptr<TrayResource>> open;
        for (const auto& [id, rid] : ids_) {
            if (auto tray = services_->resources.find_as<TrayResource>(rid)) {
                open.push_back(std::move(tray));
            }
        }
        return open;
    }

    // Entries changed: every icon's menu is sent again, once, when the loop is idle.
    void menus_changed() {
        if (sync_pending_) {
            return;
        }
        sync_pending_ = true;
        auto* later = new std::weak_ptr<TrayModule*>(alive_);
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                if (auto self = static_cast<std::weak_ptr<TrayModule*>*>(data)->lock()) {
                    (*self)->sync_pending_ = false;
                    for (const auto& tray : (*self)->open_icons()) {
                        tray->item->menu_changed();
                    }
                }
                return G_SOURCE_REMOVE;
            },
            later, +[](gpointer data) { delete static_cast<std::weak_ptr<TrayModule*>*>(data); });
    }

    void menu_closed(std::uint64_t rid) {
        for (const auto& tray : open_icons()) {
            if (auto menu = tray->item->menu(); menu && menu->rid == rid) {
                (void)tray->item->set_menu(nullptr, nullptr);
            }
        }
    }

    // The menu under the key: null for none.
    Result<std::shared_ptr<MenuEntry>> menu_of(const Arguments& args) {
        auto value = args.value("menu");
        if (!value) {
            return Error{value.error()};
        }
        if (value.value().is_null()) {
            return std::shared_ptr<MenuEntry>();
        }
        auto rid = args.whole_number("menu");
        if (!rid) {
            return Error{rid.error()};
        }
        auto found = services_->resources.find_as<MenuResource>(rid.value());
        if (!found) {
            return args.invalid("menu", "no menu entry is open under resource id " +
                                            std::to_string(rid.value()));
        }
        if (!holds_items(found->entry->kind)) {
            return args.invalid("menu", "resource id " + std::to_string(rid.value()) + " is " +
                                            menu_kind_with_article(found->entry->kind) +
                                            ", not a menu or submenu");
        }
        return found->entry;
    }

    // Carries out what the user picks in the icon's menu, for the window that made the icon.
    DbusMenuExport::Chosen chosen_in(ModuleCall& call) {
        return [services = std::weak_ptr<CoreServices>(services_), app = &call.app,
                window = call.caller.window](const std::shared_ptr<MenuEntry>& entry) {
            if (auto shared = services.lock()) {
                activate_menu_entry(*app, *shared, window, *entry);
            }
        };
    }

    Result<std::shared_ptr<const RgbaImage>> icon_of(const Arguments& args) {
        return icon_argument(services_->resources, args, "icon", "tray icon");
    }

    CommandResult create(ModuleCall& call) {
        const Arguments args(call.command, call.payload);
        auto given_id = args.optional_text("id");
        auto title = args.optional_text("title");
        auto tooltip = args.optional_text("tooltip");
        auto icon = icon_of(args);
        auto menu = menu_of(args);
        auto left_click = args.optional_boolean("showMenuOnLeftClick");
        for (const auto* failed :
             {given_id ? nullptr : &given_id.error(), title ? nullptr : &title.error(),
              tooltip ? nullptr : &tooltip.error(), icon ? nullptr : &icon.error(),
              menu ? nullptr : &menu.error(), left_click ? nullptr : &left_click.error()}) {
            if (failed != nullptr) {
                return Error{*failed};
            }
        }
        std::string id = given_id.value().value_or("");
        if (given_id.value() && id.empty()) {
            return args.invalid("id", "an id cannot be empty");
        }
        if (id.empty()) {
            do {
                id = "tray-" + std::to_string(++unnamed_);
            } while (open_id(id));
        } else if (open_id(id)) {
            return args.invalid("id", "a tray icon with id \"" + id + "\" is already open");
        }

        if (auto room = services_->resources.room_for(call.caller.webview); !room) {
            return Error{room.error()};
        }
        // The item learns its rid only once it is in the table.
        auto rid = std::make_shared<ResourceTable::Id>(0);
        auto on_activation = [services = std::weak_ptr<CoreServices>(services_), app = &call.app,
                              window = call.caller.window, id,
                              rid](const std::string& kind, nlohmann::json details) {
            auto shared = services.lock();
            if (!shared) {
                return;
            }
            details["id"] = id;
            details["rid"] = *rid;
            details["kind"] = kind;
            shared->events.emit(*app, tray_event, details, window);
        };
        auto item = TrayItem::start(
            id, {title.value().value_or(""), tooltip.value().value_or(""), icon.value(), true},
            std::move(on_activation));
        if (!item) {
            return Error{item.error()};
        }
        if (left_click.value()) {
            item.value()->set_menu_on_left_click(*left_click.value());
        }
        if (auto shown = item.value()->set_menu(menu.value(), chosen_in(call)); !shown) {
            return Error{shown.error()};
        }
        *rid = services_->resources.add(std::make_shared<TrayResource>(std::move(item).value()),
                                        call.caller.webview);
        ids_[id] = *rid;
        return nlohmann::json(*rid);
    }

    CommandResult get_by_id(ModuleCall& call) {
        auto id = Arguments(call.command, call.payload).text("id");
        if (!id) {
            return Error{id.error()};
        }
        auto rid = open_id(id.value());
        return rid ? nlohmann::json(*rid) : nlohmann::json(nullptr);
    }

    CommandResult remove_by_id(ModuleCall& call) {
        auto id = Arguments(call.command, call.payload).text("id");
        if (!id) {
            return Error{id.error()};
        }
        auto rid = open_id(id.value());
        if (!rid) {
            return Error{"no tray icon has id \"" + id.value() + "\""};
        }
        services_->resources.close(*rid);
        ids_.erase(id.value());
        return nlohmann::json(nullptr);
    }

    CommandResult set_icon(ModuleCall& call) {
        return icon_action(call, [this](Tray& tray, const Arguments& args) -> Result<void> {
            auto icon = icon_of(args);
            if (!icon) {
                return Error{icon.error()};
            }
            tray->item->set_icon(icon.value());
            return {};
        });
    }

    CommandResult set_text(ModuleCall& call, std::string_view key,
                           void (TrayItem::*setter)(std::string)) {
        return icon_action(call, [&](Tray& tray, const Arguments& args) -> Result<void> {
            auto text = args.optional_text(key);
            if (!text) {
                return Error{text.error()};
            }
            ((*tray->item).*setter)(text.value().value_or(""));
            return {};
        });
    }

    CommandResult set_visible(ModuleCall& call) {
        return icon_flag(call, "visible",
                         [](Tray& tray, bool visible) { tray->item->set_visible(visible); });
    }

    // A template icon is one another desktop recolours to match its menu bar; status icons
    // here are drawn as given, so the choice is checked and has no effect.
    CommandResult set_icon_as_template(ModuleCall& call) {
        return icon_flag(call, "asTemplate", [](Tray&, bool) {});
    }

    // Elsewhere icons are handed to the desktop as files in this folder. Here the pixels go
    // over the bus and no file is written, so a valid folder is accepted and not used.
    CommandResult set_temp_dir_path(ModuleCall& call) {
        const Arguments args(call.command, call.payload);
        auto path = args.optional_system_text("path");
        if (!path) {
            return Error{path.error()};
        }
        if (path.value() && !g_path_is_absolute(path.value()->c_str())) {
            return args.invalid("path", "the folder must be an absolute path, not \"" +
                                            *path.value() + "\"");
        }
        return nlohmann::json(nullptr);
    }

    CommandResult set_menu(ModuleCall& call) {
        return icon_action(call, [&](Tray& tray, const Arguments& args) -> Result<void> {
            auto menu = menu_of(args);
            if (!menu) {
                return Error{menu.error()};
            }
            return tray->item->set_menu(menu.value(), chosen_in(call));
        });
    }

    CommandResult set_show_menu_on_left_click(ModuleCall& call) {
        return icon_flag(call, "onLeft", [](Tray& tray, bool on_left) {
            tray->item->set_menu_on_left_click(on_left);
        });
    }

    std::shared_ptr<CoreServices> services_;
    std::map<std::string, ResourceTable::Id> ids_;
    unsigned unnamed_ = 0;
    bool sync_pending_ = false;
    // What the menu watchers and the idle sync hold on to: gone with the module.
    std::shared_ptr<TrayModule*> alive_ = std::make_shared<TrayModule*>(this);

    const CommandTable commands_ = {
        {"new", [this](ModuleCall& call) { return create(call); }},
        {"get_by_id", [this](ModuleCall& call) { return get_by_id(call); }},
        {"remove_by_id", [this](ModuleCall& call) { return remove_by_id(call); }},
        {"set_icon", [this](ModuleCall& call) { return set_icon(call); }},
        {"set_title",
         [this](ModuleCall& call) { return set_text(call, "title", &TrayItem::set_title); }},
        {"set_tooltip",
         [this](ModuleCall& call) { return set_text(call, "tooltip", &TrayItem::set_tooltip); }},
        {"set_visible", [this](ModuleCall& call) { return set_visible(call); }},
        {"set_icon_as_template", [this](ModuleCall& call) { return set_icon_as_template(call); }},
        {"set_temp_dir_path", [this](ModuleCall& call) { return set_temp_dir_path(call); }},
        {"set_menu", [this](ModuleCall& call) { return set_menu(call); }},
        {"set_show_menu_on_left_click",
         [this](ModuleCall& call) { return set_show_menu_on_left_click(call); }},
    };
};

} // namespace

std::unique_ptr<Module> make_tray_module(std::shared_ptr<CoreServices> services) {
    return std::make_unique<TrayModule>(std::move(services));
}

} // namespace shell
