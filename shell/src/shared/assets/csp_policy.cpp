/*
 * Rewrites a content-security policy so that it also lists given script and style hashes. The text
 * is split into directives, the hashes are appended to the matching ones, and the list is joined
 * again in its old order, with added directives at the end. Spacing and empty pieces of the
 * original are not kept.
 */
#include "csp_policy.hpp"

#include <glib.h>

namespace shell {

namespace {

struct Directive {
    std::string name;
    std::string value; // everything after the name, as written
};

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n\f");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n\f");
    return text.substr(first, last - first + 1);
}

std::vector<Directive> parse(std::string_view policy) {
    std::vector<Directive> directives;
    while (!policy.empty()) {
        const auto end = policy.find(';');
        // Without a further ';', `end` is npos: substr then takes the whole rest, and the next
        // line empties `policy`, which ends the loop.
        const auto text = trim(policy.substr(0, end));
        policy = end == std::string_view::npos ? std::string_view() : policy.substr(end + 1);
        if (text.empty()) {
            continue;
        }
        const auto name_end = text.find_first_of(" \t\r\n\f");
        Directive directive{std::string(text.substr(0, name_end)), {}};
        if (name_end != std::string_view::npos) {
            directive.value = std::string(trim(text.substr(name_end)));
        }
        directives.push_back(std::move(directive));
    }
    return directives;
}

// Directive names are ASCII case-insensitive.
Directive* find(std::vector<Directive>& directives, std::string_view name) {
    // The first match wins, as in browsers, which ignore later directives of the same name. The
    // pointer is good only until the vector grows.
    for (auto& directive : directives) {
        if (directive.name.size() == name.size() &&
            g_ascii_strncasecmp(directive.name.c_str(), name.data(), name.size()) == 0) {
            return &directive;
        }
    }
    return nullptr;
}

void add_sources(std::vector<Directive>& directives, std::string_view name,
                 const std::vector<CspSourceHash>& hashes, CspSourceHash::Kind kind) {
    std::string sources;
    for (const auto& hash : hashes) {
        if (hash.kind == kind) {
            sources += ' ';
            sources += hash.source;
        }
    }
    // With no hash of this kind the directive is not created, so that kind of content still falls
    // back to "default-src".
    if (sources.empty()) {
        return;
    }
    auto* directive = find(directives, name);
    if (!directive) {
        const auto* fallback = find(directives, "default-src");
        // The new element copies the fallback's value before the vector can reallocate; `fallback`
        // is not to be used after this. "default-src 'self'" with one script hash H thus gains
        // "script-src 'self' H".
        directives.push_back({std::string(name), fallback ? fallback->value : std::string()});
        directive = &directives.back();
    }
    // Each source was added with a space before it; a directive with no value drops the first, as
    // the join below writes its own.
    if (directive->value.empty()) {
        sources.erase(0, 1);
    }
    directive->value += sources;
}

} // namespace

std::string add_csp_hashes(std::string_view policy, const std::vector<CspSourceHash>& hashes) {
    auto directives = parse(policy);
    add_sources(directives, "script-src", hashes, CspSourceHash::Kind::Script);
    add_sources(directives, "style-src", hashes, CspSourceHash::Kind::Style);
    std::string result;
    for (const auto& directive : directives) {
        if (!result.empty()) {
            result += "; ";
        }
        result += directive.name;
        if (!directive.value.empty()) {
            result += ' ';
            result += directive.value;
        }
    }
    return result;
}

} // namespace shell
