#pragma once
// What the user sees of a download: one desktop notification, replaced as the download
// moves on and when it ends; once it has ended, that is the last word. Without a
// notification service nothing is shown; the file still arrives.

#include "desktop/notifications.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace shell {

class DownloadNotice {
  public:
    explicit DownloadNotice(std::shared_ptr<DesktopNotifier> notifier);
    ~DownloadNotice();
    // Ignored once the download has finished or failed.
    void progress(const std::string& name, double fraction, std::uint64_t bytes);
    void finished(const std::string& name, const std::string& folder);
    void failed(const std::string& name, const std::string& why);

    struct State;

  private:
    void show(Notice notice);

    // Shared with answers of the service still on their way.
    std::shared_ptr<State> state_;
};

} // namespace shell
