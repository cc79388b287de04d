/*
 * Turns the lines of an environment file into keys and values, one entry per call of next(). The
 * current line sits in text_ and pos_ moves through it: parse_entry() reads the key, the equals
 * sign and the value, and parse_value() hands quotes, escapes and substitutions to readers that
 * append to one output string. An open quote pulls further lines into text_. A failure at any
 * depth is passed up as a Result, out of next().
 */
#include "entry_parser.hpp"

#include <glib.h>

namespace envfile::detail {

namespace {

bool is_ascii_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_key_start(char c) {
    return is_ascii_letter(c) || c == '_';
}
bool is_key_char(char c) {
    return is_key_start(c) || is_ascii_digit(c) || c == '.';
}

} // namespace

Result<std::optional<Entry>> EntryParser::next() {
    for (;;) {
        auto line = lines_.next();
        if (!line) {
            return Error{line.error()};
        }
        if (!line.value()) {
            return std::optional<Entry>{};
        }
        text_ = std::move(*line.value());
        pos_ = 0;
        skip_space();
        if (at_end() || at('#')) {
            continue;
        }
        auto entry = parse_entry();
        if (!entry) {
            return Error{entry.error()};
        }
        // Copied before the move below empties the entry. A repeated key replaces the earlier
        // value here, even when the environment keeps its own.
        file_values_[entry.value().key] = entry.value().value;
        return std::optional<Entry>{std::move(entry).value()};
    }
}

Result<Entry> EntryParser::parse_entry() {
    auto key = parse_key();
    if (!key) {
        return Error{key.error()};
    }
    skip_space();
    // `export` is a prefix unless the equals sign follows it.
    if (key.value() == "export" && !at('=')) {
        key = parse_key();
        if (!key) {
            return Error{key.error()};
        }
        skip_space();
    }
    if (!at('=')) {
        return error("expected '=' after the key");
    }
    ++pos_;
    skip_space();

    Entry entry{std::move(key).value(), {}};
    if (!at_end() && !at('#')) {
        auto value = parse_value();
        if (!value) {
            return Error{value.error()};
        }
        entry.value = std::move(value).value();
    }
    if (entry.value.find('\0') != std::string::npos) {
        return error("the value holds a NUL character, which an environment variable cannot");
    }
    // Every child process gets the environment; the kernel refuses to start one with a
    // longer variable, and the engine cannot run without its helper processes.
    const std::size_t size = entry.key.size() + entry.value.size() + 2; // '=' and NUL
    // With the key A the value may have up to 131069 bytes: 1 + 131069 + 2 is 131072, the limit
    // itself, which still passes.
    if (size > longest_entry) {
        return error("the entry is longer than a child process can take (128 KiB)");
    }
    // This check keeps entries_size_ at or below all_entries, so the subtraction cannot wrap. With
    // 1048000 bytes used, 576 remain and an entry of 577 is refused. Entries count even when the
    // environment already has the variable.
    if (size > all_entries - entries_size_) {
        return error("the file's entries together are more than child processes can take "
                     "(1 MiB)");
    }
    entries_size_ += size;
    return entry;
}

Result<std::string> EntryParser::parse_key() {
    if (at_end() || !is_key_start(text_[pos_])) {
        return error("a key must begin with an ASCII letter or an underscore");
    }
    const auto begin = pos_;
    while (!at_end() && is_key_char(text_[pos_])) {
        ++pos_;
    }
    return text_.substr(begin, pos_ - begin);
}

// Joins adjacent pieces into one value until a blank or the end: a"b c"'d' gives ab cd. A '#'
// starts a comment only after a blank, so a#b stays whole.
Result<std::string> EntryParser::parse_value() {
    std::string out;
    while (!at_end()) {
        const char c = text_[pos_];
        Result<void> step;
        if (c == '\'') {
            step = read_single_quoted(out);
        } else if (c == '"') {
            step = read_double_quoted(out);
        } else if (c == '\\') {
            step = read_escape(out);
        } else if (c == '$') {
            step = read_substitution(out);
        } else if (c == ' ' || c == '\t') {
            // The value ends here; only blanks or a comment may follow.
            while (at(' ') || at('\t')) {
                ++pos_;
            }
            if (!at_end() && !at('#') && !only_space_left()) {
                return error("unexpected text after a blank in an unquoted value");
            }
            break;
        } else if (at_space()) {
            // Other white space belongs to the value unless only white space follows; the
            // run is read once, so a long run costs no more than its length.
            const auto begin = pos_;
            while (at_space() && !at(' ') && !at('\t')) {
                advance_char();
            }
            if (only_space_left()) {
                break;
            }
            out.append(text_, begin, pos_ - begin);
        } else {
            const auto begin = pos_;
            advance_char();
            out.append(text_, begin, pos_ - begin);
        }
        if (!step) {
            return Error{step.error()};
        }
    }
    return out;
}

// Copies everything up to the closing quote as it stands, without escapes or substitutions. Single
// bytes will do, since no byte of a multi-byte UTF-8 character equals an ASCII quote.
Result<void> EntryParser::read_single_quoted(std::string& out) {
    ++pos_;
    for (;;) {
        if (at_end()) {
            if (auto more = continue_quote_on_next_line('\''); !more) {
                return more;
            }
            continue;
        }
        const char c = text_[pos_++];
        if (c == '\'') {
            return {};
        }
        out.push_back(c);
    }
}

Result<void> EntryParser::read_double_quoted(std::string& out) {
    ++pos_;
    for (;;) {
        if (at_end()) {
            if (auto more = continue_quote_on_next_line('"'); !more) {
                return more;
            }
            continue;
        }
        const char c = text_[pos_];
        Result<void> step;
        if (c == '"') {
            ++pos_;
            return {};
        } else if (c == '\\') {
            step = read_escape(out);
        } else if (c == '$') {
            step = read_substitution(out);
        } else {
            out.push_back(c);
            ++pos_;
        }
        if (!step) {
            return step;
        }
    }
}

Result<void> EntryParser::read_escape(std::string& out) {
    ++pos_;
    if (at_end()) {
        return error("a backslash at the end of a line escapes nothing");
    }
    const char c = text_[pos_];
    switch (c) {
    case '\\':
    case '\'':
    case '"':
    case '$':
    case ' ':
        out.push_back(c);
        break;
    case 'n':
        out.push_back('\n');
        break;
    default:
        // Refused rather than kept as text, so a value such as C:\dir must double its backslash or
        // stand in single quotes.
        return error("unknown escape");
    }
    ++pos_;
    return {};
}

// Expects pos_ on the dollar sign. The looked-up text goes to `out` without being parsed again, so
// a quote, blank or dollar sign inside it is literal.
Result<void> EntryParser::read_substitution(std::string& out) {
    const auto after_dollar = pos_ + 1;
    if (after_dollar < text_.size() && text_[after_dollar] == '{') {
        const auto close = text_.find('}', after_dollar + 1);
        if (close == std::string::npos) {
            pos_ = text_.size();
            return error("'${' without a closing brace");
        }
        // For ${AB}x with the dollar sign at 0, after_dollar is 1 and close is 4: the name is the
        // 2 characters from position 2, and reading goes on at 5.
        out += lookup(text_.substr(after_dollar + 1, close - after_dollar - 1));
        pos_ = close + 1;
        return {};
    }
    pos_ = after_dollar;
    const auto name_begin = pos_;
    // Without braces the name is letters and digits alone: $A_B looks up A and leaves _B as text.
    while (!at_end() && g_unichar_isalnum(g_utf8_get_char(text_.data() + pos_))) {
        advance_char();
    }
    if (pos_ == name_begin) {
        // Nothing to substitute: the dollar sign stands for itself.
        out.push_back('$');
        return {};
    }
    out += lookup(text_.substr(name_begin, pos_ - name_begin));
    return {};
}

Result<void> EntryParser::continue_quote_on_next_line(char quote) {
    auto line = lines_.next();
    if (!line) {
        return Error{line.error()};
    }
    if (!line.value()) {
        return error(std::string("unterminated ") + (quote == '"' ? "double" : "single") +
                     " quote at the end of the file");
    }
    // The line source dropped the line ending, so it is put back. pos_, at the old end, now points
    // at it, and the quote's reader copies it into the value.
    text_ += '\n';
    text_ += *line.value();
    return {};
}

// The environment is asked first because load() lets a variable that is already set keep its
// value, and a substitution should agree with it. A name known to neither gives an empty string.
std::string EntryParser::lookup(const std::string& name) const {
    if (auto value = env_.get(name)) {
        return std::move(*value);
    }
    if (auto found = file_values_.find(name); found != file_values_.end()) {
        return found->second;
    }
    return {};
}

bool EntryParser::at_space() const {
    return !at_end() && g_unichar_isspace(g_utf8_get_char(text_.data() + pos_));
}

void EntryParser::advance_char() {
    // Needs pos_ at the start of a character in valid UTF-8, which the line source has checked:
    // GLib takes the length from the first byte without checking it.
    pos_ = static_cast<std::size_t>(g_utf8_next_char(text_.data() + pos_) - text_.data());
}

void EntryParser::skip_space() {
    while (at_space()) {
        advance_char();
    }
}

bool EntryParser::only_space_left() const {
    for (const char* p = text_.data() + pos_; p < text_.data() + text_.size();
         p = g_utf8_next_char(p)) {
        if (!g_unichar_isspace(g_utf8_get_char(p))) {
            return false;
        }
    }
    return true;
}

Error EntryParser::error(const std::string& what) const {
    return Error{"line " + std::to_string(lines_.line_number()) + ": " + what};
}

} // namespace envfile::detail
