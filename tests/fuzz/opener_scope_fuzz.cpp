// The link opener's scope: an entry (URL or path pattern, path variables included) made
// from the first line of the input, then matched against the rest as an address and a path.

#include "scope.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const auto newline = input.find('\n');
    const std::string pattern = input.substr(0, newline);
    const std::string subject = newline == std::string::npos ? "" : input.substr(newline + 1);
    static const opener::PathVariables variables("com.zelnorix.fuzz");
    for (const char* kind : {"url", "path"}) {
        const shell::access::ScopeEntry description = {{kind, pattern}};
        auto entry = opener::parse_entry(description, variables);
        if (!entry) {
            continue;
        }
        (void)opener::matches_url(entry.value(), subject, std::nullopt);
        (void)opener::matches_path(entry.value(), subject, std::string("viewer"));
        const opener::OpenerScope scope{{entry.value()}, {}};
        (void)opener::check_url(scope, subject, std::nullopt);
        (void)opener::check_path(scope, subject, subject, std::nullopt);
    }
    return 0;
}
