#pragma once
// How the question for a token's PIN reads, from what the token says about the tries left.

#include <gio/gio.h>
#include <string>

namespace shell {

struct PinWords {
    std::string title;    // short, for the title bar
    std::string question; // names the token and the site
    std::string warning;  // a wrong PIN before, and how many tries are left; may be empty
};

PinWords pin_words(const std::string& token, const std::string& host, GTlsPasswordFlags flags);

} // namespace shell
