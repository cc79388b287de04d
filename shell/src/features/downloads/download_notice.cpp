#include "downloads/download_notice.hpp"

#include "shell/gobject.hpp"

#include <glib.h>
#include <optional>
#include <utility>

namespace shell {

namespace {

std::string quoted(const std::string& name) {
    return "\u201c" + name + "\u201d";
}

std::string size_text(std::uint64_t bytes) {
    const GString_ptr text(g_format_size(bytes));
    return text.get();
}

} // namespace

struct DownloadNotice::State {
    std::shared_ptr<DesktopNotifier> notifier;
    std::uint32_t id = 0; // the service's, once it has answered
    bool asking = false;
    bool ended = false;
    // What to show once the service has answered: a second notification must not appear
    // beside the first because the first one's id was not known yet. Only the newest waits.
    std::optional<Notice> waiting;
};

namespace {

void send(const std::shared_ptr<DownloadNotice::State>& state, Notice notice) {
    state->asking = true;
    state->notifier->show(notice, state->id, [state](std::uint32_t id) {
        state->asking = false;
        if (id == 0) {
            state->waiting.reset(); // no service: nothing more to show
            return;
        }
        state->id = id;
        if (auto next = std::exchange(state->waiting, std::nullopt)) {
            send(state, std::move(*next));
        }
    });
}

} // namespace

DownloadNotice::DownloadNotice(std::shared_ptr<DesktopNotifier> notifier)
    : state_(std::make_shared<State>()) {
    state_->notifier = std::move(notifier);
}

DownloadNotice::~DownloadNotice() = default;

void DownloadNotice::progress(const std::string& name, double fraction, std::uint64_t bytes) {
    if (state_->ended) {
        return;
    }
    const int percent = fraction > 0 ? static_cast<int>(fraction * 100) : -1;
    std::string body = size_text(bytes) + " so far";
    if (percent >= 0) {
        body = std::to_string(percent) + "% \u2014 " + body;
    }
    show({"Downloading " + quoted(name), body, "transfer",
          percent >= 0 ? std::optional<int>(percent) : std::nullopt});
}

void DownloadNotice::finished(const std::string& name, const std::string& folder) {
    state_->ended = true;
    show({"Download finished", quoted(name) + " is in " + folder, "transfer.complete",
          std::nullopt});
}

void DownloadNotice::failed(const std::string& name, const std::string& why) {
    state_->ended = true;
    show({"Download failed", quoted(name) + " was not saved: " + why, "transfer.error",
          std::nullopt});
}

void DownloadNotice::show(Notice notice) {
    if (state_->asking) {
        state_->waiting = std::move(notice); // replaces a progress notice not yet sent
        return;
    }
    send(state_, std::move(notice));
}

} // namespace shell
