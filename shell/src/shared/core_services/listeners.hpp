#pragma once
// Who listens for which event: the table behind the event bus, with no toolkit in it.

#include "shell/result.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// Event names are non-empty and made of ASCII letters, digits and "-", "/", ":", "_".
Result<void> check_event_name(std::string_view name);

// Names under this prefix are the shell's own (file drops, for instance): pages may listen
// for them but not send them.
inline constexpr std::string_view shell_event_prefix = "shell://";

struct Listener {
    std::uint64_t id = 0; // chosen by the page, unique within its document
    std::string event;
    // Unset: events sent to everyone and to the listener's own web view or window. Set: events
    // sent to everyone and to that label.
    std::optional<std::string> target;
};

// One web view's share of an event: the listeners it holds for it.
struct Delivery {
    std::string webview;
    std::vector<std::uint64_t> listeners;
};

// A runaway page could otherwise grow the table without end: past this many listeners in one
// document, new ones are refused until it removes some.
inline constexpr std::size_t most_listeners_per_document = 10'000;

class ListenerTable {
  public:
    // A second listener with the same id in the same web view replaces the first.
    Result<void> add(const std::string& webview, const std::string& window, Listener listener);
    void remove(std::string_view webview, std::string_view event, std::uint64_t id);
    // The web view's document went away, and its listeners with it.
    void drop(std::string_view webview);

    // Who hears an event sent to `to` (a window or web view label), or to everyone when unset.
    std::vector<Delivery> recipients(std::string_view event,
                                     const std::optional<std::string>& to) const;

  private:
    struct Listening {
        std::string window;
        std::map<std::uint64_t, Listener> listeners;
    };
    std::map<std::string, Listening, std::less<>> webviews_;
};

} // namespace shell
