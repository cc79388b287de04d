#include "spelling_languages.hpp"

#include <algorithm>
#include <string_view>

namespace shell {

std::vector<std::string> spelling_languages(const char* const* locale_names) {
    std::vector<std::string> languages;
    std::vector<std::string> covered; // languages with a country already in the list
    for (const char* const* name = locale_names; name != nullptr && *name != nullptr; ++name) {
        std::string_view locale = *name;
        locale = locale.substr(0, locale.find_first_of(".@")); // encoding and modifier
        if (locale.empty() || locale == "C" || locale == "POSIX") {
            continue;
        }
        const std::string language(locale.substr(0, locale.find('_')));
        const bool with_country = language.size() != locale.size();
        if (!with_country && std::ranges::find(covered, language) != covered.end()) {
            continue;
        }
        if (std::ranges::find(languages, locale) != languages.end()) {
            continue;
        }
        languages.emplace_back(locale);
        if (with_country) {
            covered.push_back(language);
        }
    }
    if (languages.empty()) {
        languages.emplace_back("en_US");
    }
    return languages;
}

} // namespace shell
