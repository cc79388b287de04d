/*
 * Builds the error page as one HTML string. The look's colours become CSS text through css_colour,
 * the content's strings pass through escaped(), and the pieces are joined in document order. The
 * button is a plain GET form aimed at retry_uri, so a press reaches the shell as a navigation and
 * needs no script.
 */
#include "recovery/error_page.hpp"

#include "shell/gobject.hpp"

#include <cstdio>

namespace shell {

namespace {

std::string escaped(std::string_view text) {
    // The size is passed because a string_view need not end in NUL.
    const GString_ptr safe(g_markup_escape_text(text.data(), static_cast<gssize>(text.size())));
    return safe.get();
}

std::string css_colour(std::uint32_t rgba) {
    char text[32];
    // The red byte is the highest and alpha the lowest: 0xff800080 gives "rgba(255, 128, 0,
    // 0.502)". The longest result has 26 characters, so it fits the buffer.
    std::snprintf(text, sizeof text, "rgba(%u, %u, %u, %.3f)", (rgba >> 24) & 0xff,
                  (rgba >> 16) & 0xff, (rgba >> 8) & 0xff, (rgba & 0xff) / 255.0);
    return text;
}

} // namespace

std::string render_error_page(const ErrorPageContent& content, const LoadingLook& look) {
    const std::string ground = css_colour(look.background);
    // The ring's arc colour also serves for the text, the button and its focus outline.
    const std::string ink = css_colour(look.ring_arc);
    std::string page = R"(<!doctype html>
<html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1.0">
<title>)" + escaped(content.headline) +
                       R"(</title>
<style>
* { margin: 0; padding: 0; box-sizing: border-box; }
body { width: 100vw; height: 100vh; overflow: hidden; display: flex; align-items: center;
  justify-content: center; background: )" +
                       ground + "; color: " + ink + R"(; font: 15px/1.4 system-ui, sans-serif; }
main { max-width: 32em; padding: 24px; text-align: center; }
h1 { font-size: 20px; font-weight: 600; margin-bottom: 12px; }
p { margin-bottom: 12px; overflow-wrap: anywhere; }
.address { font-family: monospace; opacity: 0.85; }
button { margin-top: 8px; padding: 6px 22px; font: inherit; color: )" +
                       ink + "; background: transparent; border: 2px solid " + ink +
                       R"(; border-radius: 4px; cursor: pointer; }
button:focus { outline: 2px solid )" +
                       ink + R"(; outline-offset: 2px; }
</style></head>
<body><main>
<h1>)" + escaped(content.headline) +
                       "</h1>\n<p class=\"address\">" + escaped(content.address) +
                       "</p>\n<p class=\"cause\">" + escaped(content.cause) + "</p>\n";
    if (content.retrying) {
        page += "<p class=\"retrying\">Trying again on its own.</p>\n";
    }
    // The target must stay within the form-action of error_page_policy, or the engine blocks the
    // button's request.
    page += "<form method=\"get\" action=\"" + std::string(retry_uri) +
            "\"><button type=\"submit\" autofocus>" + escaped(content.action) +
            "</button></form>\n</main></body></html>\n";
    return page;
}

} // namespace shell
