#pragma once
// Small helpers the opener tests share: a temporary folder, files, and waiting for a reply.

#include "shell/command.hpp"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace opener::testing {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Canonical, so it compares equal to what realpath gives back.
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

void write_file(const std::string& path, const std::string& contents, bool executable = false);
std::optional<std::string> read_file(const std::string& path);

// Iterates the default main context until the condition holds or the time is up.
bool pump_until(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(10));

// A resolver whose answer the test can wait for; delivery may come from any thread.
class ReplyCatcher {
  public:
    shell::Resolver resolver();
    std::optional<shell::Reply> wait();
    bool arrived() const;

  private:
    struct State {
        mutable std::mutex mutex;
        std::optional<shell::Reply> reply;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace opener::testing
