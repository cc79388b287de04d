/*
 * Keeps the event listeners of each web view and works out which of them an event reaches. A web
 * view's entry appears with its first listener and goes with its last, or at once through drop.
 * recipients only reads the table and groups the matching ids by web view, so that each web view
 * gets a single delivery.
 */
#include "core_services/listeners.hpp"

namespace shell {

namespace {

bool allowed_in_name(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/' || c == ':' || c == '_';
}

} // namespace

Result<void> check_event_name(std::string_view name) {
    if (name.empty()) {
        return Error{"an event name cannot be empty"};
    }
    for (char c : name) {
        if (!allowed_in_name(c)) {
            return Error{"invalid event name \"" + std::string(name) +
                         "\": only letters, digits, \"-\", \"/\", \":\" and \"_\" are allowed"};
        }
    }
    return {};
}

Result<void> ListenerTable::add(const std::string& webview, const std::string& window,
                                Listener listener) {
    // Creates the entry on the web view's first listener. The window is stored anew on each call,
    // since recipients compares an event's addressee with it.
    Listening& listening = webviews_[webview];
    listening.window = window;
    const std::uint64_t id = listener.id;
    // The limit holds for new ids only: a page that is already full may still replace a listener
    // by adding one with the same id.
    if (listening.listeners.size() >= most_listeners_per_document &&
        !listening.listeners.contains(id)) {
        return Error{"too many event listeners in this page: at most " +
                     std::to_string(most_listeners_per_document) + "; remove some first"};
    }
    listening.listeners.insert_or_assign(id, std::move(listener));
    return {};
}

void ListenerTable::remove(std::string_view webview, std::string_view event, std::uint64_t id) {
    auto found = webviews_.find(webview);
    if (found == webviews_.end()) {
        return;
    }
    auto& listeners = found->second.listeners;
    // Both id and event must match; an id registered for another event is left alone, and an
    // unknown one is ignored.
    if (auto listener = listeners.find(id);
        listener != listeners.end() && listener->second.event == event) {
        listeners.erase(listener);
    }
    if (listeners.empty()) {
        webviews_.erase(found);
    }
}

void ListenerTable::drop(std::string_view webview) {
    if (auto found = webviews_.find(webview); found != webviews_.end()) {
        webviews_.erase(found);
    }
}

std::vector<Delivery> ListenerTable::recipients(std::string_view event,
                                                const std::optional<std::string>& to) const {
    std::vector<Delivery> deliveries;
    for (const auto& [webview, listening] : webviews_) {
        Delivery delivery{webview, {}};
        for (const auto& [id, listener] : listening.listeners) {
            if (listener.event != event) {
                continue;
            }
            // Without an addressee every listener to the event hears it. Otherwise a listener's
            // own target, if it has one, decides alone: sent to "main", the event misses a
            // listener with target "side" even in web view "main". A listener without a target
            // hears what is sent to its web view or its window.
            const bool hears =
                !to || (listener.target ? *listener.target == *to
                                        : (*to == webview || *to == listening.window));
            if (hears) {
                delivery.listeners.push_back(id);
            }
        }
        // Web views where nobody hears the event are left out, so no script is run in them.
        if (!delivery.listeners.empty()) {
            deliveries.push_back(std::move(delivery));
        }
    }
    return deliveries;
}

} // namespace shell
