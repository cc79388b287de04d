#pragma once
// The menus pages show: each window's own menu bar, the one for every window, open popups;
// an activated entry is carried out as menu_activation.hpp says.

#include "core_services/core_services.hpp"
#include "menus/menu_resource.hpp"
#include "menus/menu_tree.hpp"
#include "menus/window_menu_bar.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace shell {

class MenuState : public std::enable_shared_from_this<MenuState> {
  public:
    explicit MenuState(std::shared_ptr<CoreServices> services) : services_(std::move(services)) {}
    MenuState(const MenuState&) = delete;
    MenuState& operator=(const MenuState&) = delete;
    ~MenuState();

    void attach(Application& app) { app_ = &app; }
    CoreServices& services() { return *services_; }

    // `owner` is the web view whose document asked; the bar goes when that document does.
    void set_window_menu(const std::string& window, std::shared_ptr<MenuEntry> menu,
                         const std::string& owner);
    void set_app_menu(std::shared_ptr<MenuEntry> menu, const std::string& owner);
    Result<void> popup(WebviewWindow& window, const MenuEntry& menu,
                       std::optional<std::pair<double, double>> position);

    // Entries changed: every bar shown is drawn again, once, when the loop is idle.
    void changed();
    // The page closed the resource of a menu: it leaves the windows it tops.
    void menu_closed(std::uint64_t rid);
    void document_ended(const std::string& webview);

  private:
    struct Shown {
        std::shared_ptr<MenuEntry> menu;
        std::string owner;
    };

    void refresh();
    void activated(const std::string& window, const std::shared_ptr<MenuEntry>& entry);
    void sweep_popups();
    void later(void (MenuState::*step)());

    std::shared_ptr<CoreServices> services_;
    Application* app_ = nullptr;
    std::map<std::string, Shown> window_menus_; // by window label
    std::optional<Shown> app_menu_;
    std::map<std::string, std::unique_ptr<WindowMenuBar>> bars_;
    std::vector<GRef<GtkWidget>> popups_;
    bool refresh_pending_ = false;
};

} // namespace shell
