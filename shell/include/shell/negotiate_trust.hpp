#pragma once
// Which sites get the user's Kerberos ticket (HTTP Negotiate). The engine's HTTP layer hands
// it only to origins it is told to trust, and the shell tells it exactly those the
// application names (ApplicationBuilder::trust_for_negotiate), none by default.

#include <optional>
#include <string>
#include <string_view>

namespace shell {

// The origin of an http or https address ("https://intranet.example:443"), with its host in
// lower case and its port always written; nothing for any other address.
std::optional<std::string> negotiate_origin(std::string_view address);

} // namespace shell
