/*
 * Applies the parser's entries to the environment one by one.
 */
#include "entry_parser.hpp"
#include "envfile/envfile.hpp"

namespace envfile {

Result<void> load(std::istream& input, Environment& env) {
    detail::EntryParser parser(input, env);
    for (;;) {
        auto entry = parser.next();
        if (!entry) {
            return Error{entry.error()};
        }
        if (!entry.value()) {
            return {};
        }
        const auto& [key, value] = *entry.value();
        // get() also yields nothing for a value that is not valid UTF-8, and set() is then called
        // for that variable.
        if (!env.get(key) && !env.set(key, value)) {
            return Error{"cannot set " + key};
        }
    }
}

} // namespace envfile
