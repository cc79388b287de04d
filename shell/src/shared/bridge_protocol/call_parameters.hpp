#pragma once
// The parameters of a call message as the web-process part sends them and the command bridge
// reads them.

#include <glib.h>
#include <string_view>

namespace shell {

// "(ss)", (document token, call text), floating, and serialised as it is made: GLib's own
// constructor would check and copy a long text twice more before the engine copies it again.
// Neither may hold a NUL byte. Marked untrusted, as anything from a web process is.
GVariant* call_text_parameters(std::string_view document, std::string_view text);

// The call text of "(ss)" or "(ssay)" parameters, as sent: the reader of the text checks its
// encoding, so GLib's own check of it is not paid for again. Empty when not a string.
std::string_view call_text_of(GVariant* parameters);

} // namespace shell
