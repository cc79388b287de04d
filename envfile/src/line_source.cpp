/*
 * Splits the input into lines, strips what is not content and checks the rest for UTF-8, so that
 * the parser can step through it by whole characters.
 */
#include "line_source.hpp"

#include <glib.h>
#include <string_view>

namespace envfile::detail {

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// NUL is a valid character, but GLib's validator refuses it, so check the pieces between.
bool is_utf8(std::string_view text) {
    while (!text.empty()) {
        const auto nul = text.find('\0');
        const auto piece = text.substr(0, nul);
        if (!g_utf8_validate(piece.data(), static_cast<gssize>(piece.size()), nullptr)) {
            return false;
        }
        if (nul == std::string_view::npos) {
            break;
        }
        text.remove_prefix(nul + 1);
    }
    return true;
}

} // namespace

Result<std::optional<std::string>> LineSource::next() {
    std::string line;
    const bool got_line = static_cast<bool>(std::getline(input_, line));
    // Tested first, because a failed read also makes getline fail and would otherwise pass for the
    // end of the file.
    if (input_.bad()) {
        return Error{"read failed after line " + std::to_string(line_number_)};
    }
    if (!got_line) {
        return std::optional<std::string>{};
    }
    ++line_number_;
    // A '\r' counts as part of the line ending only before a line feed: "A=1\r\n" gives "A=1", but
    // "A=1\r" at the end of the input keeps its '\r'.
    const bool ended_by_line_feed = !input_.eof();
    if (ended_by_line_feed && line.ends_with('\r')) {
        line.pop_back();
    }
    if (line_number_ == 1 && line.starts_with(byte_order_mark)) {
        line.erase(0, byte_order_mark.size());
    }
    if (!is_utf8(line)) {
        return Error{"line " + std::to_string(line_number_) + ": not valid UTF-8"};
    }
    return std::optional<std::string>{std::move(line)};
}

} // namespace envfile::detail
