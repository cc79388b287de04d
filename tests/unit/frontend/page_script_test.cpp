// The served page script, run in a bare script engine against a stand-in page.

#include "shell/embedded_frontend.hpp"

#include <glib-object.h>
#include <gtest/gtest.h>
#include <jsc/jsc.h>
#include <memory>
#include <string>

namespace {

// Just enough of a window and document for main.js; elements are looked up by id either way.
constexpr const char* stand_in_page = R"(
var calls = [];
var windowListeners = {};
var elements = {};
globalThis.window = globalThis;
window.addEventListener = (type, listener) => { windowListeners[type] = listener; };
globalThis.document = {
  getElementById: (id) => elements[id] ?? null,
  querySelector: (selector) => selector.startsWith("#") ? elements[selector.slice(1)] ?? null : null,
};
function fakeElement(fields) {
  return Object.assign({ listeners: {}, addEventListener(type, l) { this.listeners[type] = l; } },
                       fields);
}
undefined;
)";

constexpr const char* shell_api = R"(
window.__SHELL__ = { core: { invoke: (cmd, args) => {
  calls.push({ cmd, args });
  return Promise.resolve("Hello, " + args.name + "!");
} } };
undefined;
)";

class PageScript : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto script = shell::embedded::builtin_assets()->get("/main.js");
        ASSERT_TRUE(script);
        main_js_.assign(script->begin(), script->end());
        ASSERT_TRUE(run(stand_in_page).empty());
    }

    // Runs code; answers the uncaught exception as "Name: message", or the value as text.
    std::string run(const std::string& code) {
        std::unique_ptr<JSCValue, decltype(&g_object_unref)> value(
            jsc_context_evaluate(context_.get(), code.c_str(), static_cast<gssize>(code.size())),
            g_object_unref);
        if (JSCException* exception = jsc_context_get_exception(context_.get())) {
            std::string text = std::string(jsc_exception_get_name(exception)) + ": " +
                               jsc_exception_get_message(exception);
            jsc_context_clear_exception(context_.get());
            return text;
        }
        if (jsc_value_is_undefined(value.get())) {
            return {};
        }
        std::unique_ptr<char, decltype(&g_free)> text(jsc_value_to_string(value.get()), g_free);
        return text.get();
    }

    std::string main_js_;

  private:
    std::unique_ptr<JSCContext, decltype(&g_object_unref)> context_{jsc_context_new(),
                                                                    g_object_unref};
};

TEST_F(PageScript, OnTheLoadingPageTheMissingFormThrowsATypeErrorAndNothingIsCalled) {
    ASSERT_EQ(run(shell_api), "");
    ASSERT_EQ(run(main_js_), "");
    EXPECT_EQ(run("typeof windowListeners.DOMContentLoaded"), "function");
    EXPECT_EQ(run("windowListeners.DOMContentLoaded()").rfind("TypeError", 0), 0u);
    EXPECT_EQ(run("calls.length"), "0");
}

TEST_F(PageScript, SubmittingTheFormGreetsTheTypedNameAndShowsTheReply) {
    ASSERT_EQ(run(shell_api), "");
    ASSERT_EQ(run(main_js_), "");
    ASSERT_EQ(run(R"(
        elements["greet-input"] = fakeElement({ value: "Ada" });
        elements["greet-msg"] = fakeElement({ textContent: "" });
        elements["greet-form"] = fakeElement({});
        windowListeners.DOMContentLoaded();
    )"),
              "");
    // The name is read when the form is sent, not when the page loads.
    ASSERT_EQ(run(R"(
        var prevented = false;
        elements["greet-input"].value = "Grace";
        elements["greet-form"].listeners.submit({ preventDefault() { prevented = true; } });
    )"),
              "");
    EXPECT_EQ(run("prevented"), "true");
    EXPECT_EQ(run("JSON.stringify(calls)"), R"([{"cmd":"greet","args":{"name":"Grace"}}])");
    // The reply arrives once the call's promise settles, after the evaluation above.
    EXPECT_EQ(run("elements['greet-msg'].textContent"), "Hello, Grace!");
}

TEST_F(PageScript, WithoutTheShellsPageApiTheScriptFailsAndRegistersNothing) {
    EXPECT_EQ(run(main_js_).rfind("TypeError", 0), 0u);
    EXPECT_EQ(run("Object.keys(windowListeners).length"), "0");
}

} // namespace
