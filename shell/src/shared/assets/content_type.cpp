#include "content_type.hpp"

#include "shell/gobject.hpp"

#include <array>
#include <gio/gio.h>
#include <optional>
#include <utility>

namespace shell {

namespace {

// GIO reads the shared MIME database's magic. For binary kinds (images, archives, media,
// documents) that is a firm signature. Its text kinds are not: "//" or "/*" makes C source and
// "function" MATLAB, which would mistype scripts and style sheets that a browser then refuses.
// Of the text kinds only those with a firm signature count.
bool is_firm_guess(const char* type) {
    if (!g_content_type_is_a(type, "text/plain")) {
        return !g_content_type_is_unknown(type); // "application/octet-stream"
    }
    for (const char* firm : {"text/html", "application/xml", "application/x-shellscript",
                             "application/rtf", "application/postscript"}) {
        if (g_content_type_is_a(type, firm)) {
            return true;
        }
    }
    return false; // plain text among them
}

std::optional<std::string> sniffed_type(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return std::nullopt; // GIO would answer "application/x-zerosize"
    }
    gboolean uncertain = FALSE;
    GString_ptr guess(g_content_type_guess(nullptr, bytes.data(), bytes.size(), &uncertain));
    if (!guess || uncertain || !is_firm_guess(guess.get())) {
        return std::nullopt;
    }
    GString_ptr mime(g_content_type_get_mime_type(guess.get()));
    if (!mime) {
        return std::nullopt;
    }
    return std::string(mime.get());
}

std::string type_from_extension(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> types{{
        {"css", "text/css"},
        {"less", "text/css"},
        {"sass", "text/css"},
        {"styl", "text/css"},
        {"csv", "text/csv"},
        {"html", "text/html"},
        {"ico", "image/vnd.microsoft.icon"},
        {"js", "text/javascript"},
        {"mjs", "text/javascript"},
        {"json", "application/json"},
        {"jsonld", "application/ld+json"},
        {"mp4", "video/mp4"},
        {"bin", "application/octet-stream"},
        {"rtf", "application/rtf"},
        {"svg", "image/svg+xml"},
        {"txt", "text/plain"},
    }};
    const auto dot = path.rfind('.');
    const auto extension = dot == std::string_view::npos ? path : path.substr(dot + 1);
    for (const auto& [name, type] : types) {
        if (name == extension) {
            return std::string(type);
        }
    }
    return "text/html";
}

} // namespace

std::string builtin_content_type(std::string_view path, std::span<const std::uint8_t> bytes) {
    if (path.ends_with(".svg")) {
        return "image/svg+xml";
    }
    if (auto sniffed = sniffed_type(bytes)) {
        return std::move(*sniffed);
    }
    return type_from_extension(path);
}

} // namespace shell
