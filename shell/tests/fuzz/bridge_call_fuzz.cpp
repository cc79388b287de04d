// A call's text as a page posts it, read as the bridge reads it, then its arguments read
// the ways commands read them (greet's name among them).

#include "bridge/call_decoding.hpp"
#include "shell/arguments.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto decoded = shell::decode_call(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!decoded.call) {
        return 0;
    }
    const auto& call = decoded.call.value();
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
