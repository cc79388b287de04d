/*
 * Rewrites "&" mnemonics as "_" in one pass over the text, looking one character ahead.
 */
#include "menus/menu_label.hpp"

namespace shell {

std::string underscore_mnemonic(std::string_view text) {
    std::string label;
    label.reserve(text.size() + 1);
    bool marked = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char here = text[at];
        if (here == '_') {
            label += "__";
        } else if (here == '&' && at + 1 < text.size()) {
            // A space after "&" means plain text: "Cut & Paste" stays unchanged and leaves the
            // mark free for a later "&".
            const char next = text[at + 1];
            if (next == '&') {
                label += '&';
                ++at;
            } else if (!marked && next != ' ') {
                label += '_';
                marked = true;
            } else {
                label += '&';
            }
        } else {
            label += here;
        }
    }
    return label;
}

} // namespace shell
