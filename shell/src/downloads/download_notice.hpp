#pragma once
// What the user sees of a download: one desktop notification, replaced as the download
// moves on and when it ends. Without a notification service nothing is shown; the file
// still arrives.

#include <cstdint>
#include <memory>
#include <string>

namespace shell {

class DownloadNotice {
  public:
    DownloadNotice(std::string application, std::string desktop_entry);
    ~DownloadNotice();
    void progress(const std::string& name, double fraction, std::uint64_t bytes);
    void finished(const std::string& name, const std::string& folder);
    void failed(const std::string& name, const std::string& why);

    struct State;

  private:
    void show(const std::string& summary, const std::string& body, const char* category,
              int percent);

    // Shared with answers of the service still on their way.
    std::shared_ptr<State> state_;
};

} // namespace shell
