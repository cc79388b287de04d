#pragma once
// What the sign-in prompt says: who asks (a site, a frame of another site inside the page, or
// the proxy), what it calls itself, and whether the last try was refused.

#include <string>
#include <string_view>

namespace shell {

struct SignInAsker {
    std::string asking; // "host" or "host:port" of the server or proxy that asks
    std::string page;   // the page's, when a frame of another origin asks; else empty
    bool proxy = false;
    bool retry = false; // the last user name and password were refused
    std::string realm;  // the server's own words, as it sent them
};

struct SignInWords {
    std::string title;
    std::string heading;
    std::string detail; // the realm and the refusal, one per line
};

SignInWords sign_in_words(const SignInAsker& asker);

// The server's words as one short line: no control, format or invisible characters, which
// could break the line or pass for the program's own text, and at most a few words long.
std::string realm_line(std::string_view realm);

} // namespace shell
