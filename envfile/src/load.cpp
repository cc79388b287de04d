#include "entry_parser.hpp"
#include "envfile/envfile.hpp"

#include <exception>

namespace envfile {

namespace {

Result<void> load_entries(std::istream& input, Environment& env) {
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
        if (!env.get(key) && !env.set(key, value)) {
            return Error{"cannot set " + key};
        }
    }
}

} // namespace

Result<void> load(std::istream& input, Environment& env) {
    try {
        return load_entries(input, env);
    } catch (const std::exception& failure) {
        return Error{std::string("cannot read the entries: ") + failure.what()};
    }
}

} // namespace envfile
