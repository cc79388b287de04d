#pragma once
// What went wrong with a page, in words a person understands.

#include <chrono>
#include <gio/gio.h>
#include <optional>
#include <string>

namespace shell {

struct LoadFailure {
    std::string cause; // one or two sentences for the error page
    bool transient;    // may go away by itself, so the address is tried again on its own
};

// The engine's error for a top-level load that never reached a page.
LoadFailure describe_load_error(GQuark domain, int code, const std::string& engine_message);

// A server certificate the engine refused; there is no way round it.
LoadFailure describe_refused_certificate(GTlsCertificateFlags problems);

// The server sent nothing back within `waited`.
LoadFailure describe_no_answer(std::chrono::seconds waited);

// The user cancelled the sign-in the server asked for, and the server sent nothing else.
LoadFailure describe_cancelled_sign_in();

// The site asked for the user's certificate in the handshake, and the user gave none (or not
// its PIN), or has none.
LoadFailure describe_declined_certificate();

// A failed load that was sending a form's data: the same cause, never tried again on its
// own, since sending it again may repeat what the form does.
LoadFailure as_form_failure(LoadFailure failure);

// Whether a failed load is not a failure at all: replaced by another load, or turned into a
// download or a decision of our own.
bool is_interrupted_load(GQuark domain, int code);

// Whether the engine loads such an address from somewhere (a server, a file, built-in
// content); data:, about: and the like it makes itself, and other schemes it cannot show.
bool engine_fetches(const std::string& address);

// Why an address of a scheme the engine cannot show was not opened. Names the scheme only:
// the rest of the address is the page's to choose, and this is the program speaking.
std::string describe_unshown_address(const std::string& address);

// Why the engine did not show an address it cannot show at all (a scheme it does not know
// or has turned off, for which no server was asked); nothing for any other failure.
std::optional<std::string> why_not_shown(const std::string& address, GQuark domain, int code);

} // namespace shell
