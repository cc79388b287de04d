#include "client_certificates/pin_words.hpp"

namespace shell {

PinWords pin_words(const std::string& token, const std::string& host, GTlsPasswordFlags flags) {
    const std::string name = token.empty() ? "your smart card" : "“" + token + "”";
    PinWords words{"PIN needed", "Type the PIN of " + name + " to sign in to " + host + ".", {}};
    if ((flags & G_TLS_PASSWORD_RETRY) != 0) {
        words.warning = "The PIN was wrong.";
    }
    // Tokens tell no number, only that few tries are left or one; after the last, the token
    // locks itself.
    std::string tries;
    if ((flags & G_TLS_PASSWORD_FINAL_TRY) != 0) {
        tries = "This is the last try: one more wrong PIN locks " + name + ".";
    } else if ((flags & G_TLS_PASSWORD_MANY_TRIES) != 0) {
        tries = "Only a few tries are left before " + name + " locks.";
    }
    if (!tries.empty()) {
        words.warning += (words.warning.empty() ? "" : " ") + tries;
    }
    return words;
}

} // namespace shell
