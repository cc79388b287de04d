/*
 * Checks what the user is told when a page fails to load. The describe functions turn an engine
 * error, a refused certificate or a long silence into a LoadFailure, which holds a cause in plain
 * words and whether trying again may help. render_error_page puts such texts into HTML, coloured
 * after the loading page.
 */
#include "recovery/error_page.hpp"
#include "recovery/failure_text.hpp"

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

namespace shell {
namespace {

TEST(ErrorPage, EveryTextItShowsIsEscaped) {
    // The same text goes into all four text fields, so one field left unescaped is enough to fail
    // the test. It already contains an entity, which must come out as &amp;amp; so that the reader
    // sees the original characters.
    const std::string hostile = "<script>alert(1)</script>\"' onmouseover=x &amp;";
    const std::string page = render_error_page({hostile, hostile, hostile, hostile, true}, {});
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("\"' onmouseover"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;&quot;&apos; onmouseover=x "
                        "&amp;amp;"),
              std::string::npos);
}

TEST(ErrorPage, TakesTheLoadingPageColoursAndRetriesThroughTheShell) {
    LoadingLook look;
    look.background = 0x102030ff;
    look.ring_arc = 0xfefdfcff;
    const std::string page = render_error_page({"h", "a", "c", "Retry", false}, look);
    // The packed bytes 10, 20 and 30 are 16, 32 and 48 in decimal, and the alpha ff becomes 1.000.
    // The ring's arc colour serves as a text colour here.
    EXPECT_NE(page.find("background: rgba(16, 32, 48, 1.000)"), std::string::npos);
    EXPECT_NE(page.find("color: rgba(254, 253, 252, 1.000)"), std::string::npos);
    EXPECT_NE(page.find("action=\"app://shell/retry\""), std::string::npos);
    // The last field was false, so the page must not promise a retry of its own.
    EXPECT_EQ(page.find("Trying again on its own"), std::string::npos);
}

TEST(FailureText, EngineErrorsInPlainWords) {
    // `words` is only a fragment the cause has to contain. `transient` is true where a later try
    // may succeed; a bad certificate or an unknown protocol will not mend by waiting. The last
    // case is a code without wording of its own: it gets the general sentence with the engine's
    // text in brackets and counts as transient.
    struct Case {
        GQuark domain;
        int code;
        const char* words;
        bool transient;
    } cases[] = {
        {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, "the connection was refused", true},
        {G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, "closed the connection", true},
        {G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT, "closed the connection", true},
        {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, "name could not be found", true},
        {G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, "secure connection", false},
        {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL, "cannot be opened", false},
        {G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED, "could not be loaded (engine says)", true},
    };
    for (const Case& c : cases) {
        const LoadFailure failure = describe_load_error(c.domain, c.code, "engine says");
        EXPECT_NE(failure.cause.find(c.words), std::string::npos) << failure.cause;
        EXPECT_EQ(failure.transient, c.transient) << failure.cause;
    }
}

TEST(FailureText, RefusedCertificateNamesEachProblemAndIsNotTriedAgain) {
    // The flags are bits, so the order they are written in is lost. The message has its own order,
    // with the unknown authority before the expiry.
    const LoadFailure failure = describe_refused_certificate(static_cast<GTlsCertificateFlags>(
        G_TLS_CERTIFICATE_EXPIRED | G_TLS_CERTIFICATE_UNKNOWN_CA));
    // rfind with position 0 matches only at the very start, so this checks how the cause begins
    // and leaves its end open.
    EXPECT_EQ(failure.cause.rfind("The server's certificate was refused: it is not signed by an "
                                  "authority this computer trusts; it has expired.",
                                  0),
              0U)
        << failure.cause;
    EXPECT_FALSE(failure.transient);
}

TEST(FailureText, ReplacedLoadsAreNoFailure) {
    EXPECT_TRUE(is_interrupted_load(WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED));
    EXPECT_TRUE(is_interrupted_load(WEBKIT_POLICY_ERROR,
                                    WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE));
    // The added 1000 gives a code that is not the cancelled one, and such an error still counts as
    // a real failure.
    EXPECT_FALSE(is_interrupted_load(G_IO_ERROR, G_IO_ERROR_CANCELLED + 1000));
}

TEST(FailureText, NoAnswerSaysHowLongItWaited) {
    using std::chrono::seconds;
    // Whole minutes are told in minutes and anything else in seconds, so 60 is "1 minute" but 90
    // stays "90 seconds". A count of one takes the singular.
    const std::pair<seconds, const char*> cases[] = {
        {seconds(300), "within 5 minutes."}, {seconds(60), "within 1 minute."},
        {seconds(90), "within 90 seconds."}, {seconds(1), "within 1 second."},
        {seconds(2), "within 2 seconds."},
    };
    for (const auto& [waited, words] : cases) {
        const LoadFailure failure = describe_no_answer(waited);
        EXPECT_NE(failure.cause.find(words), std::string::npos) << failure.cause;
        EXPECT_TRUE(failure.transient);
    }
}

TEST(FailureText, AFailedFormIsNeverTriedAgainOnItsOwn) {
    // The table above has this same error as transient. as_form_failure keeps its cause, adds that
    // a form was involved and clears the flag, since sending a form twice could carry out its
    // action twice.
    const LoadFailure failure =
        as_form_failure(describe_load_error(G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, "closed"));
    EXPECT_NE(failure.cause.find("closed the connection"), std::string::npos);
    EXPECT_NE(failure.cause.find("answer to a form"), std::string::npos);
    EXPECT_FALSE(failure.transient);
}

} // namespace
} // namespace shell
