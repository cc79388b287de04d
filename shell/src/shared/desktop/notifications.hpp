#pragma once
// The desktop's notification service on the session bus: the one way the shell shows
// anything there, so that every notice of the program carries the same name and icon and
// no text of a page or a file name is taken for markup.

#include "shell/description.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace shell {

// Whose notices these are, as the service shows them.
struct NotifierIdentity {
    std::string name;          // what users call the program
    std::string icon;          // an icon name of the desktop's theme
    std::string desktop_entry; // the desktop entry's name, without ".desktop"
};

// Users know the program by its main window's title rather than by its file name; its
// identifier names its icon and desktop entry.
NotifierIdentity notifier_identity(const ApplicationDescription& description);

struct Notice {
    std::string summary;
    std::string body;           // plain text
    std::string category;       // one of the service's standard categories, or empty
    std::optional<int> percent; // how far a task has come
    bool clickable = false;     // offers the default action
};

class DesktopNotifier {
  public:
    // What becomes of a shown notice: `clicked` gets the service's activation token (empty
    // where it sends none); `closed` runs when the service or the user closed it.
    struct Events {
        std::function<void(std::uint32_t id, const std::string& activation_token)> clicked;
        std::function<void(std::uint32_t id)> closed;
    };
    // The service's id for the notice, or 0 where nothing was shown.
    using Shown = std::function<void(std::uint32_t id)>;

    explicit DesktopNotifier(NotifierIdentity identity);
    ~DesktopNotifier();
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

    // Answers, soon and once, whether a service is there to show anything.
    void probe(std::function<void(bool)> answer);
    // Shows `notice`, in place of the shown notice `replaces` unless that is 0.
    void show(const Notice& notice, std::uint32_t replaces, Shown shown, Events events = {});
    // Takes a shown notice off the desktop; its `closed` does not run.
    void close(std::uint32_t id);

    struct Core;

  private:
    std::shared_ptr<Core> core_; // shared with the service's answers on their way
};

} // namespace shell
