// The compiled-in description, the start-up URL and the navigation script.

#include "application_description.hpp"
#include "navigation_hook.hpp"
#include "startup_url.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <jsc/jsc.h>

namespace {

TEST(Description, MainWindowAndIdentity) {
    const shell::ApplicationDescription d = assistant::build_application_description();
    EXPECT_EQ(d.identity.product_name, "assistant");
    EXPECT_EQ(d.identity.version, "0.1.0");
    EXPECT_EQ(d.identity.identifier, "com.zelnorix.assistant");
    // The version is held twice, as text in the identity and as numbers in the package, so both
    // have to change together.
    EXPECT_EQ(d.package.version.major, 0u);
    EXPECT_EQ(d.package.version.minor, 1u);
    EXPECT_EQ(d.package.version.patch, 0u);
    EXPECT_TRUE(d.package.version.pre_release.empty());
    EXPECT_EQ(d.package.description, "A desktop web-view application");
    // Asserted, not just expected, because the next line indexes the first window.
    ASSERT_EQ(d.windows.size(), 1u);
    const shell::WindowSettings& w = d.windows[0];
    EXPECT_EQ(w.label, "main");
    EXPECT_TRUE(w.create);
    EXPECT_EQ(w.url, "index.html");
    EXPECT_EQ(w.title, "Zelnor IT Assistant");
    EXPECT_EQ(w.width, 600);
    EXPECT_EQ(w.height, 700);
    EXPECT_EQ(w.min_width, 400);
    EXPECT_EQ(w.min_height, 550);
    EXPECT_FALSE(w.max_width || w.max_height || w.x || w.y);
    EXPECT_TRUE(w.resizable && w.visible && w.focus && w.decorations && w.drag_drop_enabled);
    // An unset devtools setting counts as off here.
    EXPECT_FALSE(w.zoom_hotkeys_enabled || w.incognito || w.javascript_disabled || w.skip_taskbar ||
                 w.allow_link_preview || w.devtools.value_or(false));
    EXPECT_TRUE(d.global_page_api);
    EXPECT_FALSE(d.desktop_id_from_identifier);
    EXPECT_FALSE(d.security.csp || d.security.dev_csp);
    EXPECT_TRUE(d.security.headers.empty());
    EXPECT_EQ(d.build.frontend_dist, "../src");
    EXPECT_EQ(d.packaging.icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                           "icons/128x128@2x.png",
                                                           "icons/icon.icns", "icons/icon.ico"}));
    EXPECT_EQ(d.packaging.rpm.release, "1");
    EXPECT_EQ(d.packaging.rpm.epoch, 0u);
    EXPECT_EQ(d.default_window_icon.rgba.size(), 4096u);
    EXPECT_EQ(d.page_api_scripts.size(), 2u);
    // Has to stop the test on failure, since the next line dereferences the assets.
    ASSERT_TRUE(d.assets);
    // The asset key starts with a slash, while the window's address above is written without one.
    EXPECT_TRUE(d.assets->get("/index.html"));
}

TEST(SemanticVersion, ParsesAndRejects) {
    // The hyphen starts the pre-release part and the plus sign the build part; neither sign is
    // kept in the parsed fields.
    auto full = shell::parse_semantic_version("1.22.333-rc.1+build.5");
    ASSERT_TRUE(full);
    EXPECT_EQ(full.value().major, 1u);
    EXPECT_EQ(full.value().minor, 22u);
    EXPECT_EQ(full.value().patch, 333u);
    EXPECT_EQ(full.value().pre_release, "rc.1");
    EXPECT_EQ(full.value().build, "build.5");
    // In order: empty text, a missing third number, a leading zero, an empty pre-release, an empty
    // build, a letter in front, a numeric pre-release part with a leading zero, a number too large
    // for 64 bits, and a leading blank that must not be trimmed.
    for (const char* bad : {"", "0.1", "01.0.0", "1.0.0-", "1.0.0+", "v1.0.0", "1.0.0-01",
                            "99999999999999999999.0.0", " 0.1.0"}) {
        EXPECT_FALSE(shell::parse_semantic_version(bad)) << bad;
    }
}

TEST(StartupUrl, FromTheEnvironmentOrTheDefault) {
    unsetenv("STARTUP_URL");
    EXPECT_EQ(assistant::resolve_startup_url(), "http://localhost:3000");
    // Seven characters for the scheme, nine for the host and five for the port make 21; a counted
    // terminating zero would make it 22.
    EXPECT_EQ(assistant::default_startup_url.size(), 21u);
    // Set but empty is not the same as unset: the empty text is returned and the default is not
    // used.
    setenv("STARTUP_URL", "", 1);
    EXPECT_EQ(assistant::resolve_startup_url(), "");
    setenv("STARTUP_URL", "  https://example.test/x  ", 1);
    EXPECT_EQ(assistant::resolve_startup_url(), "  https://example.test/x  ");
    // The bytes FF and FE never occur in UTF-8, so the value cannot be taken as text and the
    // default applies.
    setenv("STARTUP_URL", "http://bad\xff\xfe", 1);
    EXPECT_EQ(assistant::resolve_startup_url(), "http://localhost:3000");
    // The variable belongs to the whole process, so it is removed again before other tests run.
    unsetenv("STARTUP_URL");
}

// Runs the script against a stand-in location and answers what was assigned.
std::string assigned_by(const std::string& script) {
    JSCContext* context = jsc_context_new();
    // Here window is a plain object, so assigning its href only stores the value and loads
    // nothing. The length -1 tells the library that the text ends at its zero byte, and the
    // unneeded result is released at once.
    g_object_unref(jsc_context_evaluate(context, "var window = { location: {} };", -1));
    // Evaluation answers the value of the last expression, so appending the property reads back
    // what the script stored.
    JSCValue* result =
        jsc_context_evaluate(context, (script + "\nwindow.location.href").c_str(), -1);
    EXPECT_EQ(jsc_context_get_exception(context), nullptr) << script;
    char* text = jsc_value_to_string(result);
    // Copied first, because the library's text has to be freed by the caller.
    std::string assigned(text);
    g_free(text);
    g_object_unref(result);
    g_object_unref(context);
    return assigned;
}

TEST(NavigationScript, AssignsEveryCharacterAsText) {
    // Quotes, backslashes, line breaks and the separators U+2028 and U+2029 could end or break a
    // string literal. The alert text would close the literal and run as code if the quote were not
    // escaped, and this bare context has no alert function, so that would raise an exception.
    for (const std::string& url :
         {std::string("https://example.test/"), std::string(""), std::string("styles.css"),
          std::string("http://h/'single'\"double\"\\back"), std::string("http://h/line\nbreak\r\t"),
          std::string("http://h/\u2028\u2029"), std::string("\");alert(1);(\""),
          std::string("</script><script>x()</script>")}) {
        const std::string script = assistant::navigation_script(url);
        EXPECT_EQ(script.find('\n'), std::string::npos) << "one line: " << script;
        EXPECT_EQ(script.back(), ';');
        // Running the script and comparing the stored text leaves the choice of escapes free, as
        // long as the result is the same address.
        EXPECT_EQ(assigned_by(script), url);
    }
}

} // namespace
