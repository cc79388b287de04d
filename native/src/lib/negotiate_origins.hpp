#pragma once
// Which sites get the user's Kerberos ticket: the start-up address's origin, so that the
// company's application signs the user in without a prompt, and whatever more the
// administrator names in ASSISTANT_NEGOTIATE_ORIGINS, or none at all when it says "none".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace assistant {

inline constexpr const char* negotiate_origins_variable = "ASSISTANT_NEGOTIATE_ORIGINS";

struct NegotiateOrigins {
    std::vector<std::string> addresses; // the start-up address first, then the named ones
    std::vector<std::string> refused;   // named entries that are no http or https address
};

// `setting`: the variable's value, nothing when unset. Entries are separated by commas or
// blanks; "none" alone turns single sign-on off, the start-up address's origin included.
NegotiateOrigins negotiate_origins(std::string_view startup_url,
                                   std::optional<std::string_view> setting);

} // namespace assistant
