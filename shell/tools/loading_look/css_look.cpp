/*
 * Derives the look of the loading ring from a stylesheet with a small CSS reader. Comments are
 * stripped, the rest is split into a map from selector to declarations, and the body and .loader
 * entries are turned into numbers and colours. Selectors are matched by their exact text, without
 * specificity or inheritance. The number helpers return an empty optional for what they cannot
 * read, and loading_look_from_css turns that into an error.
 */
#include "css_look.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace look {

namespace {

using Declarations = std::map<std::string, std::string, std::less<>>;

// The result is a view into text, so the caller's characters must outlive it. Blank text gives an
// empty view.
std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string lower(std::string_view text) {
    std::string result(text);
    // std::tolower is undefined for negative values other than EOF, hence the unsigned char.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// Runs before rules_of, which would take a brace or semicolon inside a comment for a real one. A
// comment that is not closed swallows the rest of the text.
std::string without_comments(std::string_view css) {
    std::string result;
    for (std::size_t at = 0; at < css.size();) {
        const auto opened = css.find("/*", at);
        // With no comment left, opened is npos and the count is larger than what remains, so
        // substr takes the whole tail.
        result.append(css.substr(at, opened - at));
        if (opened == std::string_view::npos) {
            break;
        }
        const auto closed = css.find("*/", opened + 2);
        at = closed == std::string_view::npos ? css.size() : closed + 2;
    }
    return result;
}

// Each plain rule's declarations by selector; at-rules (@keyframes, @media) are passed over.
std::map<std::string, Declarations, std::less<>> rules_of(std::string_view css) {
    std::map<std::string, Declarations, std::less<>> rules;
    std::size_t at = 0;
    while (at < css.size()) {
        const auto open = css.find('{', at);
        if (open == std::string_view::npos) {
            break;
        }
        const std::string_view selectors = trim(css.substr(at, open - at));
        std::size_t close = open + 1;
        // Counts braces so that nested blocks go with their outer one. For "@x{a{}}" the depth
        // runs 1, 2, 1, 0 and close ends at 7, one past the outer brace.
        for (int depth = 1; close < css.size() && depth > 0; ++close) {
            depth += css[close] == '{' ? 1 : css[close] == '}' ? -1 : 0;
        }
        const std::string_view body = css.substr(open + 1, close - open - 2);
        at = close;
        if (selectors.starts_with('@')) {
            continue;
        }
        Declarations declarations;
        // The last declaration needs no semicolon, as end then becomes body.size() and from steps
        // past it. After a trailing semicolon one empty piece is read and dropped for want of a
        // colon.
        for (std::size_t from = 0; from <= body.size();) {
            auto end = body.find(';', from);
            if (end == std::string_view::npos) {
                end = body.size();
            }
            const std::string_view declaration = body.substr(from, end - from);
            if (const auto colon = declaration.find(':'); colon != std::string_view::npos) {
                std::string name = lower(trim(declaration.substr(0, colon)));
                // The shorthand sets the colour, whichever came first; a ground that is more
                // than a colour is refused when the colour is read.
                if (name == "background") {
                    name = "background-color";
                }
                // A property repeated within one rule keeps its last value.
                declarations[name] = std::string(trim(declaration.substr(colon + 1)));
            }
            from = end + 1;
        }
        for (std::size_t from = 0; from <= selectors.size();) {
            auto end = selectors.find(',', from);
            if (end == std::string_view::npos) {
                end = selectors.size();
            }
            // Each selector of a list gets the declarations, so "body, .loader { ... }" fills two
            // entries. Rules with the same selector merge property by property.
            auto& merged = rules[std::string(trim(selectors.substr(from, end - from)))];
            for (const auto& [name, value] : declarations) {
                merged[name] = value; // later rules win, as in the page
            }
            from = end + 1;
        }
    }
    return rules;
}

// A value's words, with what stands in parentheses kept whole: "5px solid rgba(1, 2, 3, .3)".
std::vector<std::string_view> words_of(std::string_view value) {
    std::vector<std::string_view> words;
    // npos means that no word is open.
    std::size_t start = std::string_view::npos;
    int depth = 0;
    // Goes one step past the end, where a made-up space closes the last word.
    for (std::size_t i = 0; i <= value.size(); ++i) {
        const char c = i < value.size() ? value[i] : ' ';
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        const bool blank = depth == 0 && (c == ' ' || c == '\t' || c == '\n' || c == '\r');
        if (!blank && start == std::string_view::npos) {
            start = i;
        } else if (blank && start != std::string_view::npos) {
            words.push_back(value.substr(start, i - start));
            start = std::string_view::npos;
        }
    }
    return words;
}

// Succeeds only if the whole text is a number. from_chars skips no blanks, takes no leading plus
// and ignores the locale; for "5px" it stops at the p, and the end check refuses it.
std::optional<double> number(std::string_view text) {
    double value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The unit is matched in the case given and must be present, so a bare "0" is refused. "px" alone
// leaves empty text, which number refuses.
std::optional<double> with_unit(std::string_view text, std::string_view unit) {
    if (!text.ends_with(unit)) {
        return std::nullopt;
    }
    return number(text.substr(0, text.size() - unit.size()));
}

std::optional<double> seconds(std::string_view text) {
    // Milliseconds come first because "800ms" also ends in "s", and that branch would be left with
    // "800m". Here it gives 0.8.
    if (auto ms = with_unit(text, "ms")) {
        return *ms / 1000;
    }
    return with_unit(text, "s");
}

// Takes the digits without the "#". Short forms double each digit and a missing alpha becomes ff,
// so "1af" turns into "11aaff" and then 0x11aaffff.
std::optional<std::uint32_t> hex_colour(std::string_view digits) {
    std::string full;
    if (digits.size() == 3 || digits.size() == 4) {
        for (char c : digits) {
            full += std::string(2, c);
        }
    } else if (digits.size() == 6 || digits.size() == 8) {
        full = digits;
    } else {
        return std::nullopt;
    }
    if (full.size() == 6) {
        full += "ff";
    }
    std::uint32_t value = 0;
    const auto [end, failure] = std::from_chars(full.data(), full.data() + full.size(), value, 16);
    // Eight hex digits fit in 32 bits exactly, so what fails here is a character that is not a hex
    // digit.
    if (failure != std::errc{} || end != full.data() + full.size()) {
        return std::nullopt;
    }
    return value;
}

// Splits at commas and slashes and then at blanks, so "rgb(1, 2, 3)" and "rgb(1 2 3 / 50%)" are
// both read.
std::optional<std::uint32_t> functional_colour(std::string_view text) {
    const auto open = text.find('(');
    if (open == std::string_view::npos || !text.ends_with(')')) {
        return std::nullopt;
    }
    const std::string name = lower(trim(text.substr(0, open)));
    if (name != "rgb" && name != "rgba") {
        return std::nullopt;
    }
    std::vector<double> parts;
    std::string_view inside = text.substr(open + 1, text.size() - open - 2);
    for (std::size_t from = 0; from <= inside.size();) {
        auto end = inside.find_first_of(",/", from);
        if (end == std::string_view::npos) {
            end = inside.size();
        }
        for (auto word : words_of(inside.substr(from, end - from))) {
            std::optional<double> part = word.ends_with('%') ? with_unit(word, "%") : number(word);
            if (!part) {
                return std::nullopt;
            }
            // A percentage is of 255 for a channel and of 1 for the alpha.
            parts.push_back(word.ends_with('%') ? *part / 100 * (parts.size() < 3 ? 255 : 1)
                                                : *part);
        }
        from = end + 1;
    }
    if (parts.size() != 3 && parts.size() != 4) {
        return std::nullopt;
    }
    // Clamps before rounding, so 300 becomes 255 and -5 becomes 0, and no channel can spill into
    // its neighbour's bits.
    const auto byte = [](double v) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 255.0)));
    };
    const double alpha = parts.size() == 4 ? std::clamp(parts[3], 0.0, 1.0) : 1.0;
    // For "rgba(255, 0, 0, .5)" the alpha is 127.5, rounded to 128, and the result is 0xff000080.
    return byte(parts[0]) << 24 | byte(parts[1]) << 16 | byte(parts[2]) << 8 | byte(alpha * 255);
}

const Declarations* rule(const std::map<std::string, Declarations, std::less<>>& rules,
                         std::string_view selector) {
    // The map's std::less<> lets a string_view be looked up without building a string. The pointer
    // returned is valid as long as the map is.
    const auto found = rules.find(selector);
    return found == rules.end() ? nullptr : &found->second;
}

const std::string* declared(const Declarations* declarations, std::string_view name) {
    // Takes the null that rule returns for a missing selector and treats it as a missing property.
    if (declarations == nullptr) {
        return nullptr;
    }
    const auto found = declarations->find(name);
    return found == declarations->end() ? nullptr : &found->second;
}

} // namespace

shell::Result<std::uint32_t> parse_colour(std::string_view text) {
    text = trim(text);
    // Names are compared in lower case, while the error below quotes the text as it was written.
    const std::string named = lower(text);
    std::optional<std::uint32_t> colour;
    if (named == "white") {
        colour = 0xffffffffU;
    } else if (named == "black") {
        colour = 0x000000ffU;
    } else if (named == "transparent") {
        colour = 0x00000000U;
    } else if (text.starts_with('#')) {
        colour = hex_colour(text.substr(1));
    } else {
        colour = functional_colour(text);
    }
    if (!colour) {
        return shell::Error{"not a colour the ring can be drawn in: \"" + std::string(text) + "\""};
    }
    return *colour;
}

// Reads one property after another and returns at the first that is missing or unusable, so a look
// comes back only when all of these steps have passed.
shell::Result<shell::LoadingLook> loading_look_from_css(std::string_view css, std::string page) {
    const auto rules = rules_of(without_comments(css));
    const Declarations* body = rule(rules, "body");
    const Declarations* ring = rule(rules, ".loader");
    if (body == nullptr || ring == nullptr) {
        return shell::Error{"the stylesheet needs a body rule and a .loader rule"};
    }
    shell::LoadingLook look;
    look.page = std::move(page);

    // rules_of files the background shorthand under this name as well.
    const std::string* background = declared(body, "background-color");
    if (background == nullptr) {
        return shell::Error{"body: no background-color"};
    }
    auto ground = parse_colour(*background);
    if (!ground) {
        return shell::Error{"body: " + ground.error()};
    }
    look.background = ground.value();

    const std::string* width = declared(ring, "width");
    const auto diameter = width ? with_unit(trim(*width), "px") : std::nullopt;
    if (!diameter || *diameter <= 0) {
        return shell::Error{".loader: no width in px"};
    }
    look.diameter = *diameter;

    std::optional<double> thickness;
    std::optional<std::uint32_t> track;
    if (const std::string* border = declared(ring, "border")) {
        // The words may stand in any order, and one that is neither a length nor a colour is
        // ignored. "5px solid black" sets thickness to 5, passes over "solid" and sets track to
        // 0x000000ff.
        for (auto word : words_of(*border)) {
            if (auto px = with_unit(word, "px")) {
                thickness = px;
            } else if (auto colour = parse_colour(word)) {
                track = colour.value();
            }
        }
    }
    // Takes precedence over the width in border. If it cannot be read, thickness becomes empty and
    // the check below fails, with no fallback to the shorthand.
    if (const std::string* border_width = declared(ring, "border-width")) {
        thickness = with_unit(trim(*border_width), "px");
    }
    if (const std::string* border_colour = declared(ring, "border-color")) {
        auto colour = parse_colour(*border_colour);
        if (!colour) {
            return shell::Error{".loader: border-color: " + colour.error()};
        }
        track = colour.value();
    }
    // The border takes up room on both sides, so a ring 40px wide can have one of at most 20px.
    if (!thickness || *thickness <= 0 || *thickness * 2 > look.diameter) {
        return shell::Error{".loader: no border width in px that fits its width"};
    }
    if (!track) {
        return shell::Error{".loader: no border colour"};
    }
    look.thickness = *thickness;
    look.ring_track = *track;

    const std::string* top = declared(ring, "border-top-color");
    if (top == nullptr) {
        return shell::Error{".loader: no border-top-color"};
    }
    auto arc = parse_colour(*top);
    if (!arc) {
        return shell::Error{".loader: border-top-color: " + arc.error()};
    }
    look.ring_arc = arc.value();

    // animation-duration is preferred, and the animation shorthand is consulted only without it.
    const std::string* animation = declared(ring, "animation-duration");
    animation = animation ? animation : declared(ring, "animation");
    std::optional<double> turn;
    // With neither property the list is empty, turn stays empty and the check below reports it.
    for (auto word : animation ? words_of(*animation) : std::vector<std::string_view>{}) {
        // The assignment is intended: a word that is no time leaves turn empty, and the first time
        // ends the loop. "spin 1.2s linear 3s" gives 1.2, and the delay of 3s is not read.
        if ((turn = seconds(word))) {
            break;
        }
    }
    if (!turn || *turn <= 0) {
        return shell::Error{".loader: no animation time for one turn"};
    }
    look.seconds_per_turn = *turn;
    return look;
}

} // namespace look
