/*
 * Checks that an event payload passes through the generated delivery script unchanged, even when
 * it contains quotes, tags or line separators. Each payload is built into a script by
 * delivery_script, run in a fresh JavaScriptCore context with a minimal document, and read back as
 * the JSON text the script dispatched. That text is parsed again and compared field by field.
 */
#include "core_services/event_delivery.hpp"
#include "shell/gobject.hpp"

#include <gtest/gtest.h>
#include <jsc/jsc.h>

namespace shell {
namespace {

// Runs the delivery script against a stand-in document and returns the detail it dispatched.
std::string dispatched_detail(const std::string& script) {
    GRef<JSCContext> context = adopt(jsc_context_new());
    const char* stand_in = R"(
        var seen = null;
        class CustomEvent { constructor(type, init) { this.type = type; this.detail = init.detail; } }
        var document = { dispatchEvent(e) { if (e.type === "__shell:event") seen = e.detail; } };
    )";
    GRef<JSCValue> ignored = adopt(jsc_context_evaluate(context.get(), stand_in, -1));
    GRef<JSCValue> result = adopt(jsc_context_evaluate(context.get(), script.c_str(), -1));
    // The context owns the exception, so it is not adopted. It must be looked at before "seen" is
    // read, or a script error would show up only as a missing detail.
    JSCException* exception = jsc_context_get_exception(context.get());
    EXPECT_EQ(exception, nullptr) << (exception ? jsc_exception_get_message(exception) : "");
    GRef<JSCValue> seen = adopt(jsc_context_get_value(context.get(), "seen"));
    // "seen" stays null unless an event of the expected type was dispatched. The empty result then
    // trips the caller's ASSERT_FALSE.
    if (!jsc_value_is_string(seen.get())) {
        return {};
    }
    GString_ptr text(jsc_value_to_string(seen.get()));
    return text.get();
}

TEST(EventDelivery, PayloadsThatLookLikeScriptStayData) {
    const nlohmann::json payloads[] = {
        nullptr,
        "\"); alert(1); (\"",
        "</script><script>x()</script>",
        "line\nbreak \u2028 separator \u2029 and \\ backslash",
        nlohmann::json::parse(R"({"nested": [1, 2.5, true, {"é": "ü"}]})"),
    };
    for (const nlohmann::json& payload : payloads) {
        const std::string detail = dispatched_detail(delivery_script("greeting", payload, {3, 9}));
        ASSERT_FALSE(detail.empty()) << payload.dump();
        const auto message = nlohmann::json::parse(detail);
        EXPECT_EQ(message["event"], "greeting");
        EXPECT_EQ(message["payload"], payload);
        EXPECT_EQ(message["listeners"], nlohmann::json::parse("[3, 9]"));
    }
}

} // namespace
} // namespace shell
