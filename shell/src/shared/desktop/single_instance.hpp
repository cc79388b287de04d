#pragma once
// One running instance per user session: a later start hands over to the running one.

#include "shell/gobject.hpp"

#include <functional>
#include <gtk/gtk.h>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

class SingleInstance {
  public:
    // Claims the application's name on the session bus. With no bus, or an identifier the
    // bus cannot carry, the program runs on its own, as it would without this. The first
    // instance offers `startup_address` (the address it was started for, if any) to later
    // starts, so that one started for another address can say that it was not taken.
    SingleInstance(std::string_view identifier, const std::string& startup_address);
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False when another process of the application already runs in this session. That
    // process has been asked to come forward; this one should end without touching anything.
    bool is_first() const { return first_; }

    // In a later start: the address the first instance was started for, as it offers it.
    std::optional<std::string> first_startup_address() const;

    // Runs in the first instance each time a later start asks it to come forward.
    void on_later_start(std::function<void()> come_forward);

  private:
    GRef<GtkApplication> app_;
    bool first_ = true;
    std::function<void()> come_forward_;
};

} // namespace shell
