#include "recovery/failure_text.hpp"

#include "assets/builtin_address.hpp"
#include "shell/gobject.hpp"

#include <webkit2/webkit2.h>

namespace shell {

namespace {

std::string io_cause(int code) {
    switch (code) {
    case G_IO_ERROR_CONNECTION_REFUSED:
        return "Nothing answered at this address: the connection was refused. The server may "
               "not be running yet.";
    case G_IO_ERROR_CONNECTION_CLOSED:
    case G_IO_ERROR_PARTIAL_INPUT:
        return "The server closed the connection before it sent a page.";
    case G_IO_ERROR_TIMED_OUT:
        return "The server took too long to answer.";
    case G_IO_ERROR_HOST_UNREACHABLE:
    case G_IO_ERROR_NETWORK_UNREACHABLE:
        return "The server cannot be reached from this computer. Check the network "
               "connection.";
    case G_IO_ERROR_PROXY_FAILED:
    case G_IO_ERROR_PROXY_AUTH_FAILED:
    case G_IO_ERROR_PROXY_NEED_AUTH:
    case G_IO_ERROR_PROXY_NOT_ALLOWED:
        return "The proxy server refused to pass the request on.";
    default:
        // Empty means there are no words for this code, and describe_load_error falls back to the
        // engine's message.
        return {};
    }
}

} // namespace

LoadFailure describe_load_error(GQuark domain, int code, const std::string& engine_message) {
    // Codes are unique only within their domain, so the domain is compared before the code is
    // read.
    if (domain == G_IO_ERROR) {
        if (auto cause = io_cause(code); !cause.empty()) {
            return {std::move(cause), true};
        }
    }
    if (domain == G_RESOLVER_ERROR) {
        return {"The server's name could not be found. Check the address and the network "
                "connection.",
                true};
    }
    if (domain == G_TLS_ERROR) {
        return {"The secure connection to the server failed, so the page was not loaded.", false};
    }
    if (domain == WEBKIT_NETWORK_ERROR && code == WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL) {
        return {"Addresses of this kind cannot be opened here.", false};
    }
    if (domain == WEBKIT_NETWORK_ERROR && code == WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST) {
        return {"There is no file at this address.", true};
    }
    // Covers the whole domain, including the interruption by a policy change that
    // is_interrupted_load filters out beforehand.
    if (domain == WEBKIT_POLICY_ERROR) {
        return {"This address cannot be shown here.", false};
    }
    // Errors not matched above count as transient, so an unfamiliar one is still retried.
    return {"The page could not be loaded (" + engine_message + ").", true};
}

LoadFailure describe_refused_certificate(GTlsCertificateFlags problems) {
    struct Problem {
        GTlsCertificateFlags flag;
        const char* words;
    };
    // The order here is the order of the reasons in the sentence.
    static constexpr Problem problem_words[] = {
        {G_TLS_CERTIFICATE_UNKNOWN_CA, "it is not signed by an authority this computer trusts"},
        {G_TLS_CERTIFICATE_BAD_IDENTITY, "it was issued for another address"},
        {G_TLS_CERTIFICATE_NOT_ACTIVATED, "it is not valid yet"},
        {G_TLS_CERTIFICATE_EXPIRED, "it has expired"},
        {G_TLS_CERTIFICATE_REVOKED, "it has been revoked"},
        {G_TLS_CERTIFICATE_INSECURE, "it relies on an insecure algorithm"},
        {G_TLS_CERTIFICATE_GENERIC_ERROR, "it could not be checked"},
    };
    std::string reasons;
    for (const Problem& problem : problem_words) {
        // Several flags may be set at once. Bad identity with expired gives "refused: it was
        // issued for another address; it has expired."; with no listed flag the sentence ends
        // after "refused".
        if ((problems & problem.flag) != 0) {
            reasons += (reasons.empty() ? ": " : "; ") + std::string(problem.words);
        }
    }
    return {"The server's certificate was refused" + reasons +
                ". The connection was not made, and nothing the server sent is shown.",
            false};
}

LoadFailure describe_no_answer(std::chrono::seconds waited) {
    const auto count = waited.count();
    // Only whole minutes are given in minutes: 120 becomes "2 minutes" and 60 "1 minute", while 90
    // stays "90 seconds".
    const bool in_minutes = count >= 60 && count % 60 == 0;
    const auto amount = in_minutes ? count / 60 : count;
    const std::string unit = in_minutes ? "minute" : "second";
    return {"The server sent no answer within " + std::to_string(amount) + " " + unit +
                (amount == 1 ? "" : "s") + ".",
            true};
}

LoadFailure describe_cancelled_sign_in() {
    return {"The server asks for a user name and password before it shows this page, and it "
            "sent nothing to show without them.",
            false};
}

LoadFailure describe_declined_certificate() {
    return {"This site asks for a certificate, and none was chosen. If yours is on a smart "
            "card, insert it, then choose Retry.",
            false};
}

LoadFailure as_form_failure(LoadFailure failure) {
    // The added text starts with a space because it follows a finished sentence; the incoming
    // transient flag is dropped.
    return {failure.cause +
                " The page was the answer to a form; sending the form again may repeat what it "
                "does, such as an order or a message.",
            false};
}

bool is_interrupted_load(GQuark domain, int code) {
    // Each code is tested with its own domain, since the same number means something else in
    // another.
    return (domain == WEBKIT_NETWORK_ERROR && code == WEBKIT_NETWORK_ERROR_CANCELLED) ||
           (domain == WEBKIT_POLICY_ERROR &&
            code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
}

std::string describe_unshown_address(const std::string& address) {
    constexpr std::size_t longest_scheme = 24;
    const GString_ptr scheme(g_uri_parse_scheme(address.c_str()));
    if (!scheme) {
        return "Addresses of this kind cannot be opened here.";
    }
    std::string named = scheme.get();
    if (named.size() > longest_scheme) {
        named = named.substr(0, longest_scheme) + "\u2026";
    }
    return "Addresses of this kind (" + named + ":) cannot be opened here.";
}

bool engine_fetches(const std::string& address) {
    const GString_ptr scheme(g_uri_parse_scheme(address.c_str()));
    return scheme && (g_ascii_strcasecmp(scheme.get(), "http") == 0 ||
                      g_ascii_strcasecmp(scheme.get(), "https") == 0 ||
                      g_ascii_strcasecmp(scheme.get(), "file") == 0 ||
                      std::string_view(scheme.get()) == builtin_scheme);
}

std::optional<std::string> why_not_shown(const std::string& address, GQuark domain, int code) {
    if (domain == WEBKIT_POLICY_ERROR && code == WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI) {
        return describe_load_error(domain, code, {}).cause;
    }
    if ((domain == WEBKIT_NETWORK_ERROR && code == WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL) ||
        !engine_fetches(address)) {
        return describe_unshown_address(address);
    }
    return std::nullopt;
}

} // namespace shell
