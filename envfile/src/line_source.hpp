#pragma once

#include "envfile/envfile.hpp"

#include <istream>
#include <optional>
#include <string>

namespace envfile::detail {

// The physical lines of an environment file: each checked to be UTF-8 and without its line
// ending, the byte-order mark at the very start skipped.
class LineSource {
  public:
    explicit LineSource(std::istream& input) : input_(input) {}

    // The next line, nothing at the end of the input, or why it cannot be read.
    Result<std::optional<std::string>> next();

    // Number of the line last returned, counting from 1.
    int line_number() const { return line_number_; }

  private:
    std::istream& input_;
    int line_number_ = 0;
};

} // namespace envfile::detail
