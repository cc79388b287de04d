// loading_look: reads a loading page's look from its stylesheet into a C++ source.
//
//   loading_look --stylesheet FILE.css --page PAGE --output FILE.cpp

#include "css_look.hpp"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

namespace {

std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08xU", value);
    return text;
}

std::string quoted(std::string_view text) {
    std::string result = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            result += '\\';
        }
        result += c;
    }
    return result + "\"";
}

std::string source_of(const shell::LoadingLook& look, std::string_view stylesheet) {
    std::ostringstream out;
    out.precision(17);
    out << "// Generated from " << stylesheet << " by loading_look; do not edit.\n"
        << "#include \"shell/embedded_loading_look.hpp\"\n\n"
        << "namespace shell::embedded {\n\n"
        << "shell::LoadingLook loading_look() {\n"
        << "    return shell::LoadingLook{" << quoted(look.page) << ", " << hex(look.background)
        << ", " << hex(look.ring_track) << ", " << hex(look.ring_arc) << ", " << look.diameter
        << ", " << look.thickness << ", " << look.seconds_per_turn << "};\n"
        << "}\n\n"
        << "} // namespace shell::embedded\n";
    return out.str();
}

} // namespace

int main(int argc, char** argv) {
    std::string stylesheet, page, output;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view flag = argv[i];
        (flag == "--stylesheet" ? stylesheet : flag == "--page" ? page : output) = argv[i + 1];
        if (flag != "--stylesheet" && flag != "--page" && flag != "--output") {
            output.clear();
            break;
        }
    }
    if (argc != 7 || stylesheet.empty() || page.empty() || output.empty()) {
        std::fprintf(stderr, "usage: loading_look --stylesheet FILE.css --page PAGE "
                             "--output FILE.cpp\n");
        return 2;
    }
    std::ifstream input(stylesheet, std::ios::binary);
    const std::string css((std::istreambuf_iterator<char>(input)), {});
    if (!input.good() && !input.eof()) {
        std::fprintf(stderr, "%s: cannot be read\n", stylesheet.c_str());
        return 1;
    }
    const auto look = look::loading_look_from_css(css, page);
    if (!look) {
        std::fprintf(stderr, "%s: %s\n", stylesheet.c_str(), look.error().c_str());
        return 1;
    }
    std::ofstream(output, std::ios::binary) << source_of(look.value(), stylesheet);
    return 0;
}
