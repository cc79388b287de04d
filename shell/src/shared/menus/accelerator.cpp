/*
 * Turns a shortcut joined by "+" into the toolkit's accelerator text, or into an error that quotes
 * the input. The text is split into parts; all but the last must be found in the modifier table,
 * and the last must be a key that the key table or the rules for letters, digits and function keys
 * accept. Both tables hold lower-case names, so a part is lowered before it is looked up. The
 * views collected on the way point into the caller's text or the static tables, while the result
 * owns its characters.
 */
#include "menus/accelerator.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>
#include <vector>

namespace shell {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Modifier names, lower case, with the toolkit's name of the key each means.
constexpr std::array<std::pair<std::string_view, std::string_view>, 13> modifiers = {{
    {"ctrl", "Control"},
    {"control", "Control"},
    {"cmdorctrl", "Control"},
    {"cmdorcontrol", "Control"},
    {"commandorctrl", "Control"},
    {"commandorcontrol", "Control"},
    {"shift", "Shift"},
    {"alt", "Alt"},
    {"option", "Alt"},
    {"super", "Super"},
    {"meta", "Super"},
    {"cmd", "Super"},
    {"command", "Super"},
}};

// The size must equal the number of rows: a spare row would have an empty name and match an empty
// part. Letters, digits and function keys are left to the rules in key_name. The "+" row can be
// reached because parts_of may yield a lone "+".
constexpr std::array<std::pair<std::string_view, std::string_view>, 35> named_keys = {{
    {"enter", "Return"},
    {"return", "Return"},
    {"tab", "Tab"},
    {"space", "space"},
    {"backspace", "BackSpace"},
    {"delete", "Delete"},
    {"del", "Delete"},
    {"escape", "Escape"},
    {"esc", "Escape"},
    {"insert", "Insert"},
    {"home", "Home"},
    {"end", "End"},
    {"pageup", "Page_Up"},
    {"pagedown", "Page_Down"},
    {"up", "Up"},
    {"down", "Down"},
    {"left", "Left"},
    {"right", "Right"},
    {"plus", "plus"},
    {"minus", "minus"},
    {"+", "plus"},
    {"-", "minus"},
    {"=", "equal"},
    {",", "comma"},
    {".", "period"},
    {"/", "slash"},
    {";", "semicolon"},
    {"'", "apostrophe"},
    {"[", "bracketleft"},
    {"]", "bracketright"},
    {"\\", "backslash"},
    {"`", "grave"},
    {"*", "asterisk"},
    {"printscreen", "Print"},
    {"menu", "Menu"},
}};

template <std::size_t N>
const std::string_view*
look_up(const std::array<std::pair<std::string_view, std::string_view>, N>& table,
        std::string_view name) {
    // The pointer returned stays valid because both tables live as long as the program.
    for (const auto& [key, value] : table) {
        if (key == name) {
            return &value;
        }
    }
    return nullptr;
}

// The toolkit's name of a key, or empty for none.
std::string key_name(std::string_view part) {
    const std::string name = lower(part);
    // "Q" becomes "q", so an upper-case letter does not imply Shift.
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
        return name;
    }
    if (const std::string_view* named = look_up(named_keys, name)) {
        return std::string(*named);
    }
    // "F5" gives "F5", while "F0", "F05" and "F25" fall through to the empty result. At most two
    // digits reach stoi, so it cannot overflow.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f' &&
        std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const int number = std::stoi(name.substr(1));
        if (number >= 1 && number <= 24 && name[1] != '0') {
            return std::string("F") + std::to_string(number);
        }
    }
    return {};
}

// Splits at "+", where a "+" right after another (or at the start) is the plus key itself.
std::vector<std::string_view> parts_of(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Reaching text.size() still counts as a part, so "Ctrl+" yields "Ctrl" and an empty part,
    // which the parser reports as a missing key.
    while (start <= text.size()) {
        std::size_t end = text.find('+', start);
        // In "Ctrl++" the second part starts at 5, where the next "+" is found too; end moves to 6
        // and the part is "+". Without this the part would be empty.
        if (end == start && start < text.size()) {
            end = start + 1; // a "+" where a part begins is the key
        }
        if (end == std::string_view::npos) {
            end = text.size();
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

} // namespace

Result<std::string> parse_accelerator(std::string_view text) {
    // Appended, not "\"" + std::string(...): GCC 12 at -O3 warns about the latter (-Wrestrict).
    const std::string quoted = std::string("\"").append(text).append("\"");
    if (text.empty()) {
        return Error{"a shortcut cannot be empty"};
    }
    const std::vector<std::string_view> parts = parts_of(text);
    std::vector<std::string_view> held;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string name = lower(parts[i]);
        if (name.empty()) {
            return Error{"an empty part in shortcut " + quoted};
        }
        const std::string_view* modifier = look_up(modifiers, name);
        if (modifier == nullptr) {
            return Error{"unknown modifier \"" + std::string(parts[i]) + "\" in shortcut " +
                         quoted};
        }
        // Compared after translation, so two spellings of one key clash: "Ctrl+Control+Q" is
        // refused.
        if (std::ranges::find(held, *modifier) != held.end()) {
            return Error{"the " + std::string(*modifier) + " key is named twice in shortcut " +
                         quoted};
        }
        held.push_back(*modifier);
    }
    const std::string_view last = parts.back();
    if (last.empty()) {
        return Error{"shortcut " + quoted + " ends without a key"};
    }
    // Checked before key_name so that "Ctrl+Shift" is told it lacks a key, not that "Shift" is
    // unknown.
    if (look_up(modifiers, lower(last)) != nullptr) {
        return Error{"shortcut " + quoted + " has modifiers but no key"};
    }
    const std::string key = key_name(last);
    if (key.empty()) {
        return Error{"unknown key \"" + std::string(last) + "\" in shortcut " + quoted};
    }
    std::string accelerator;
    // Modifiers keep the order they were written in.
    for (std::string_view modifier : held) {
        accelerator.append("<").append(modifier).append(">");
    }
    return accelerator + key;
}

} // namespace shell
