// What a server sends for the sign-in prompt (its realm) and the addresses an administrator
// names for single sign-on: the prompt's line stays short and shows nothing invisible, and an
// origin is always one libsoup reads back as itself.

#include "shell/negotiate_trust.hpp"
#include "sign_in/sign_in_words.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <glib.h>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string line = shell::realm_line(input);
    if (!g_utf8_validate(line.data(), static_cast<gssize>(line.size()), nullptr) ||
        g_utf8_strlen(line.c_str(), -1) > 121) {
        std::abort();
    }
    for (const char* p = line.c_str(); *p != '\0'; p = g_utf8_next_char(p)) {
        const GUnicodeType type = g_unichar_type(g_utf8_get_char(p));
        if (type == G_UNICODE_CONTROL || type == G_UNICODE_FORMAT ||
            type == G_UNICODE_LINE_SEPARATOR || type == G_UNICODE_PARAGRAPH_SEPARATOR) {
            std::abort();
        }
    }
    if (auto origin = shell::negotiate_origin(input)) {
        if (origin->find_first_of(", \t\n") != std::string::npos ||
            shell::negotiate_origin(*origin) != origin) {
            std::abort();
        }
    }
    return 0;
}
