#pragma once

#include "envfile/envfile.hpp"
#include "line_source.hpp"

#include <map>
#include <optional>
#include <string>

namespace envfile::detail {

struct Entry {
    std::string key;
    std::string value;
};

// Reads one entry at a time, so that a substitution sees the entries applied before it.
class EntryParser {
  public:
    EntryParser(std::istream& input, const Environment& env) : lines_(input), env_(env) {}

    // The next entry, nothing at the end of the input, or why it cannot be read or parsed.
    Result<std::optional<Entry>> next();

  private:
    Result<Entry> parse_entry();
    Result<std::string> parse_key();
    Result<std::string> parse_value();
    Result<void> read_single_quoted(std::string& out);
    Result<void> read_double_quoted(std::string& out);
    Result<void> read_escape(std::string& out);
    Result<void> read_substitution(std::string& out);
    Result<void> continue_quote_on_next_line(char quote);
    std::string lookup(const std::string& name) const;

    bool at_end() const { return pos_ >= text_.size(); }
    bool at(char c) const { return !at_end() && text_[pos_] == c; }
    bool at_space() const;
    void advance_char();
    void skip_space();
    bool only_space_left() const;
    Error error(const std::string& what) const;

    // What the kernel takes for one variable of a new process (MAX_ARG_STRLEN), and a share
    // of what it takes for all of them together that leaves room for the rest.
    static constexpr std::size_t longest_entry = 128 * 1024;
    static constexpr std::size_t all_entries = 1024 * 1024;

    LineSource lines_;
    std::size_t entries_size_ = 0;
    const Environment& env_;
    // What earlier lines gave each name, for substitutions the environment cannot answer.
    std::map<std::string, std::string> file_values_;
    // The entry being read: its line, plus the following ones while a quote is open.
    std::string text_;
    std::size_t pos_ = 0;
};

} // namespace envfile::detail
