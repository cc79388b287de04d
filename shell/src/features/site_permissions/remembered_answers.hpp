#pragma once
// The answers a user asked to have remembered, per origin, in a file of the per-user data
// folder. A file that cannot be read counts as empty; each change is written at once.

#include "shell/result.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

class RememberedAnswers {
  public:
    explicit RememberedAnswers(std::string file);

    std::optional<bool> answer(std::string_view origin, std::string_view key);
    Result<void> remember(const std::string& origin, const std::string& key, bool allowed);

  private:
    void load_once();

    std::string file_;
    bool loaded_ = false;
    std::map<std::string, std::map<std::string, bool, std::less<>>, std::less<>> answers_;
};

} // namespace shell
