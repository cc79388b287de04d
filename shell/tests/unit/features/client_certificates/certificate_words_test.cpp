#include "client_certificates/pin_words.hpp"
#include "client_certificates/user_certificates.hpp"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(PinWords, NameTheTokenAndTheSiteAndWhatTheTokenSaysOfTheTriesLeft) {
    struct Case {
        int flags;
        const char* warning;
    };
    const Case cases[] = {
        {0, ""},
        {G_TLS_PASSWORD_RETRY, "The PIN was wrong."},
        {G_TLS_PASSWORD_RETRY | G_TLS_PASSWORD_MANY_TRIES,
         "The PIN was wrong. Only a few tries are left before “Ada's card” locks."},
        {G_TLS_PASSWORD_MANY_TRIES, "Only a few tries are left before “Ada's card” locks."},
        // The last try outweighs a few.
        {G_TLS_PASSWORD_RETRY | G_TLS_PASSWORD_MANY_TRIES | G_TLS_PASSWORD_FINAL_TRY,
         "The PIN was wrong. This is the last try: one more wrong PIN locks “Ada's card”."},
    };
    for (const Case& c : cases) {
        const PinWords words =
            pin_words("Ada's card", "intranet.test", static_cast<GTlsPasswordFlags>(c.flags));
        EXPECT_EQ(words.question, "Type the PIN of “Ada's card” to sign in to intranet.test.");
        EXPECT_EQ(words.warning, c.warning) << c.flags;
    }
    EXPECT_EQ(pin_words("", "intranet.test", G_TLS_PASSWORD_NONE).question,
              "Type the PIN of your smart card to sign in to intranet.test.");
}

TEST(ShortName, IsTheCommonNameWhereThereIsOne) {
    EXPECT_EQ(short_name("CN=Ada Lovelace,O=Zelnor"), "Ada Lovelace");
    EXPECT_EQ(short_name("O=Zelnor,CN=Lovelace\\, Ada"), "Lovelace, Ada");
    EXPECT_EQ(short_name("O=Zelnor,OU=IT"), "O=Zelnor,OU=IT");
}

} // namespace
} // namespace shell
