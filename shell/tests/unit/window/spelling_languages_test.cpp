#include "spelling_languages.hpp"

#include <gtest/gtest.h>
#include <ostream>

namespace shell {
namespace {

struct Case {
    std::vector<const char*> locale_names;
    std::vector<std::string> languages;
};

void PrintTo(const Case& c, std::ostream* out) {
    for (const char* name : c.locale_names) {
        *out << name << " ";
    }
}

class SpellingLanguages : public testing::TestWithParam<Case> {};

TEST_P(SpellingLanguages, FollowTheLocale) {
    std::vector<const char*> names = GetParam().locale_names;
    names.push_back(nullptr);
    EXPECT_EQ(spelling_languages(names.data()), GetParam().languages);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, SpellingLanguages,
    testing::Values(
        // LANG=en_US.UTF-8
        Case{{"en_US.UTF-8", "en_US", "en.UTF-8", "en", "C"}, {"en_US"}},
        // LANGUAGE=pt_BR:fr, several languages in the user's order
        Case{{"pt_BR.UTF-8", "pt_BR", "pt.UTF-8", "pt", "fr.UTF-8", "fr", "C"}, {"pt_BR", "fr"}},
        // a modifier is no part of a dictionary's name
        Case{{"ca_ES.UTF-8@valencia", "ca_ES.UTF-8", "ca_ES@valencia", "ca_ES", "ca", "C"},
             {"ca_ES"}},
        Case{{"de_AT.UTF-8", "de_AT", "de_DE", "de", "C"}, {"de_AT", "de_DE"}},
        // a locale that names no language
        Case{{"C.UTF-8", "C"}, {"en_US"}}, Case{{"POSIX"}, {"en_US"}}, Case{{}, {"en_US"}}));

} // namespace
} // namespace shell
