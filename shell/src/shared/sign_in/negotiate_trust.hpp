#pragma once
// The engine's network process reads the origins it may answer Negotiate for from
// SOUP_GSSAPI_TRUSTED_URIS, once, when it first sets Negotiate up; it inherits the variable
// from this process when it starts.

#include <string>
#include <vector>

namespace shell {

// The variable's value that trusts exactly `origins` (as negotiate_origin() writes them).
// libsoup trusts every https origin when the list is empty or holds nothing it can read, so
// no origin at all is written as one that no address has.
std::string trusted_uris_value(const std::vector<std::string>& origins);

// Sets the variable for the engine, and keeps it out of the programs the application starts.
// Only while the process has no other thread.
void trust_for_negotiate(const std::vector<std::string>& origins);

} // namespace shell
