// A call as a page posts it, read as the bridge reads it, then its arguments read the ways
// commands read them (greet's name among them). Input up to a first NUL byte is the call's
// text, and what follows that byte its raw-bytes payload; without a NUL, a call of text alone.
// The whole input is also read as a call message's parameters, as a web process may send any.

#include "bridge_protocol/call_decoding.hpp"
#include "bridge_protocol/call_parameters.hpp"
#include "bridge_protocol/json_reading.hpp"
#include "shell/arguments.hpp"
#include "shell/gobject.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto split = input.find('\0');
    std::optional<std::span<const std::uint8_t>> bytes;
    if (split != std::string_view::npos) {
        bytes = std::span<const std::uint8_t>(data + split + 1, size - split - 1);
    }
    // The quick reader must read every text as nlohmann's own does.
    const auto text = input.substr(0, split);
    const auto quick = shell::read_json(text);
    const auto plain = nlohmann::json::parse(text, nullptr, false);
    if (quick.is_discarded() != plain.is_discarded() || (!plain.is_discarded() && quick != plain)) {
        __builtin_trap();
    }
    const shell::GVariant_ptr parameters(g_variant_ref_sink(
        g_variant_new_from_data(G_VARIANT_TYPE("(ss)"), data, size, FALSE, nullptr, nullptr)));
    (void)shell::decode_call(shell::call_text_of(parameters.get()));
    auto decoded = shell::decode_call(text, bytes);
    if (!decoded) {
        return 0;
    }
    const auto& call = decoded.value();
    const shell::Arguments args(call.command, call.payload);
    for (const char* key : {"name", "path", "value", "items"}) {
        (void)args.text(key, "a borrowed string");
        (void)args.optional_text(key);
        (void)args.text_list(key);
        (void)args.system_text(key);
        (void)args.system_text_list(key);
        (void)args.number(key);
        (void)args.whole_number(key);
        (void)args.boolean(key);
        (void)args.byte_list(key);
        if (auto value = args.value(key)) {
            (void)shell::describe_value(value.value());
        }
    }
    return 0;
}
