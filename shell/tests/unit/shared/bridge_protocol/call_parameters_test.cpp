// The call message's parameters are GLib's own "(ss)", whatever the sizes.

#include "bridge_protocol/call_parameters.hpp"
#include "shell/gobject.hpp"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

using shell::GVariant_ptr;

TEST(CallParameters, AreSerialisedAsGLibDoes) {
    const std::string address = "http://127.0.0.1:8080/page";
    // The sizes around each width of GLib's framing offsets.
    for (const std::size_t size : {0, 1, 200, 226, 227, 228, 65000, 65506, 65507, 65508, 70000}) {
        const std::string text(size, 'x');
        GVariant_ptr ours(g_variant_ref_sink(shell::call_text_parameters(address, text)));
        GVariant_ptr glib(g_variant_ref_sink(g_variant_new("(ss)", address.c_str(), text.c_str())));
        ASSERT_EQ(g_variant_get_size(ours.get()), g_variant_get_size(glib.get())) << size;
        EXPECT_EQ(0, std::memcmp(g_variant_get_data(ours.get()), g_variant_get_data(glib.get()),
                                 g_variant_get_size(glib.get())))
            << size;
        EXPECT_EQ(shell::call_text_of(ours.get()), text) << size;
        const char* document = nullptr;
        g_variant_get_child(ours.get(), 0, "&s", &document);
        EXPECT_STREQ(document, address.c_str()) << size;
    }
}

TEST(CallParameters, TextOfMalformedParametersIsEmpty) {
    // As an untrusted peer might send them: framing that points past the end, a string
    // without its NUL.
    for (const std::string& data :
         {std::string("ab\0cd\0\x7f", 7), std::string("ab\0cd\x03", 6), std::string()}) {
        GVariant_ptr parameters(g_variant_ref_sink(g_variant_new_from_data(
            G_VARIANT_TYPE("(ss)"), data.data(), data.size(), FALSE, nullptr, nullptr)));
        EXPECT_EQ(shell::call_text_of(parameters.get()), "") << data.size();
    }
}

} // namespace
