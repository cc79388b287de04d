#include "bridge_protocol/json_reading.hpp"

#include "bridge_protocol/byte_scan.hpp"

#include <cstddef>
#include <glib.h>
#include <limits>
#include <string>
#include <vector>

namespace shell {

namespace {

// Shorter strings cost the reader little; it reads them as ever.
constexpr std::size_t long_string = 4096;

// A string of the text, by its place among all the text's strings (keys too), which the
// reader may take as it stands: nothing in it needs decoding, and it is valid UTF-8.
struct PlainString {
    std::size_t ordinal;
    std::size_t begin; // of its content, after the quote
    std::size_t end;   // at the closing quote
};

struct TextShape {
    bool deeper = false; // than the bound on nesting
    std::vector<PlainString> plain_strings;
};

// One pass over the text: how deep it nests outside its strings, and which of its strings are
// long and plain.
TextShape shape_of(std::string_view text, int deepest) {
    TextShape shape;
    int depth = 0;
    std::size_t ordinal = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '[' || c == '{') {
            if (++depth > deepest) {
                shape.deeper = true;
                return shape;
            }
            continue;
        }
        if (c == ']' || c == '}') {
            --depth;
            continue;
        }
        if (c != '"') {
            continue;
        }
        const std::size_t begin = i + 1;
        bool plain = true;
        bool ascii = true;
        std::size_t at = byte_scan::string_stop(text, begin, ascii);
        while (at < text.size() && text[at] != '"') {
            plain = false;
            // An escaped character cannot end the string; a control character is refused.
            at = byte_scan::string_stop(text, at + (text[at] == '\\' ? 2 : 1), ascii);
        }
        if (at >= text.size()) {
            break; // unterminated: the reader refuses it
        }
        if (plain && at - begin >= long_string &&
            (ascii || g_utf8_validate_len(text.data() + begin, at - begin, nullptr))) {
            shape.plain_strings.push_back({ordinal, begin, at});
        }
        ++ordinal;
        i = at;
    }
    return shape;
}

// The reader's own tree builder, given each long string whole where the text it reads holds
// an empty one.
class TakingStrings : public nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
  public:
    TakingStrings(nlohmann::json& result, std::string_view text,
                  const std::vector<PlainString>& strings)
        : json_sax_dom_parser(result, false), text_(text), strings_(strings) {}

    bool string(string_t& value) { return json_sax_dom_parser::string(taken(value)); }
    bool key(string_t& value) { return json_sax_dom_parser::key(taken(value)); }

  private:
    string_t& taken(string_t& value) {
        if (next_ < strings_.size() && strings_[next_].ordinal == ordinal_) {
            const PlainString& whole = strings_[next_++];
            value.assign(text_.data() + whole.begin, whole.end - whole.begin);
        }
        ++ordinal_;
        return value;
    }

    std::string_view text_;
    const std::vector<PlainString>& strings_;
    std::size_t next_ = 0;
    std::size_t ordinal_ = 0;
};

} // namespace

std::optional<nlohmann::json> read_json(std::string_view text, int deepest) {
    const TextShape shape = shape_of(text, deepest);
    if (shape.deeper) {
        return std::nullopt;
    }
    const std::vector<PlainString>& strings = shape.plain_strings;
    if (strings.empty()) {
        return nlohmann::json::parse(text, nullptr, false);
    }
    std::size_t taken = 0;
    for (const PlainString& string : strings) {
        taken += string.end - string.begin;
    }
    std::string shortened;
    shortened.reserve(text.size() - taken);
    std::size_t copied = 0;
    for (const PlainString& string : strings) {
        shortened.append(text, copied, string.begin - copied);
        copied = string.end;
    }
    shortened.append(text, copied);
    nlohmann::json result;
    TakingStrings builder(result, text, strings);
    if (!nlohmann::json::sax_parse(shortened, &builder) || builder.is_errored()) {
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    return result;
}

nlohmann::json read_json(std::string_view text) {
    return *read_json(text, std::numeric_limits<int>::max());
}

} // namespace shell
