#include "bridge/json_reading.hpp"

#include <cstddef>
#include <glib.h>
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

bool plain_content(std::string_view content, bool ascii) {
    return ascii || g_utf8_validate_len(content.data(), content.size(), nullptr);
}

std::vector<PlainString> long_plain_strings(std::string_view text) {
    std::vector<PlainString> found;
    std::size_t ordinal = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '"') {
            continue;
        }
        const std::size_t begin = i + 1;
        bool plain = true;
        bool ascii = true;
        std::size_t at = begin;
        for (; at < text.size() && text[at] != '"'; ++at) {
            const auto c = static_cast<unsigned char>(text[at]);
            if (c == '\\') {
                plain = false;
                ++at; // the escaped character cannot end the string
            } else if (c < 0x20) {
                plain = false;
            } else if (c >= 0x80) {
                ascii = false;
            }
        }
        if (at >= text.size()) {
            break; // unterminated: the reader refuses it
        }
        if (plain && at - begin >= long_string &&
            plain_content(text.substr(begin, at - begin), ascii)) {
            found.push_back({ordinal, begin, at});
        }
        ++ordinal;
        i = at;
    }
    return found;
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

nlohmann::json read_json(std::string_view text) {
    const std::vector<PlainString> strings = long_plain_strings(text);
    if (strings.empty()) {
        return nlohmann::json::parse(text, nullptr, false);
    }
    std::string shortened;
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

} // namespace shell
