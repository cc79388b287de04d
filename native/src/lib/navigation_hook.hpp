#pragma once
// Sends the main window from the built-in loading page to the start-up URL, once.

#include <shell/application.hpp>
#include <string>
#include <string_view>

namespace assistant {

// One statement assigning the address to location.href. The address is a JSON string
// literal, so no character of it is read as script.
std::string navigation_script(std::string_view url);

class NavigationHook {
  public:
    explicit NavigationHook(std::string startup_url) : startup_url_(std::move(startup_url)) {}

    // Ends the process with status 101 on failure, so it only ever returns success.
    shell::Result<void> operator()(shell::Application& app);

  private:
    std::string startup_url_;
};

} // namespace assistant
