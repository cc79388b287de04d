/*
 * Works on paths purely as text, splitting and joining them at "/". join and resolve leave the
 * folding of their result to normalize, while dirname and basename first strip trailing separators
 * through a shared helper. extname in turn builds on basename. No state is kept between calls.
 */
#include "modules/path/path_ops.hpp"

namespace shell::paths {

namespace {

// Stops at one character, so "///" becomes "/" and not an empty path.
std::string_view without_trailing_separators(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    return path;
}

} // namespace

bool is_absolute(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

std::string normalize(std::string_view path) {
    const bool absolute = is_absolute(path);
    // These views point into path, which must stay alive until the result is put together.
    std::vector<std::string_view> kept;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        const std::string_view part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            // A ".." removes the last kept name but not another "..": "a/../../b" drops "a", keeps
            // the second ".." and gives "../b".
            if (!kept.empty() && kept.back() != "..") {
                kept.pop_back();
            } else if (!absolute) {
                kept.push_back(part);
            }
            continue;
        }
        kept.push_back(part);
    }
    std::string result = absolute ? "/" : "";
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) {
            result += '/';
        }
        result += kept[i];
    }
    return result.empty() ? "." : result;
}

std::string join(const std::vector<std::string>& parts) {
    std::string joined;
    for (const std::string& part : parts) {
        if (part.empty()) {
            continue;
        }
        if (!joined.empty()) {
            joined += '/';
        }
        joined += part;
    }
    return normalize(joined);
}

std::string resolve(const std::vector<std::string>& parts, std::string_view base) {
    std::string path(base);
    for (const std::string& part : parts) {
        if (part.empty()) {
            continue;
        }
        // With base "/w", the parts "a", "/b", "c" make path "/w/a", then "/b", then "/b/c".
        path = is_absolute(part) ? part : path + "/" + part;
    }
    return normalize(is_absolute(path) ? path : "/" + path);
}

std::string dirname(std::string_view path) {
    path = without_trailing_separators(path);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return ".";
    }
    std::string_view parent = path.substr(0, slash);
    // Repeated separators before the last component go too: "a//b" leaves "a/" and then "a".
    while (!parent.empty() && parent.back() == '/') {
        parent.remove_suffix(1);
    }
    return parent.empty() ? "/" : std::string(parent);
}

std::string basename(std::string_view path, std::optional<std::string_view> extension) {
    path = without_trailing_separators(path);
    if (path == "/") {
        return "";
    }
    // Without a separator rfind gives npos, and adding 1 wraps to 0, so the whole path is the
    // name.
    std::string name(path.substr(path.rfind('/') + 1));
    if (extension && !extension->empty()) {
        std::string suffix(*extension);
        if (suffix.front() != '.') {
            suffix.insert(suffix.begin(), '.');
        }
        // The strict comparison keeps a name that is nothing but the suffix: ".txt" stays whole,
        // "a.txt" becomes "a".
        if (name.size() > suffix.size() && name.ends_with(suffix)) {
            name.resize(name.size() - suffix.size());
        }
    }
    return name;
}

std::string extname(std::string_view path) {
    const std::string name = basename(path);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) {
        return "";
    }
    return name.substr(dot + 1);
}

} // namespace shell::paths
