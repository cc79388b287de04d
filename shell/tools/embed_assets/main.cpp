// embed_assets: compiles front-end folders and a window icon into a C++ source.
//
//   embed_assets --frontend DIR [--frontend DIR]... --icon PNG --output FILE.cpp
//                [--hash-script KEY]...
//
// Every file below each DIR becomes a Brotli entry under "/" + its relative path (no two
// folders may hold the same path); each script KEY also gets a CSP hash source that applies
// to every page.

#include "brotli_compress.hpp"
#include "csp_hash.hpp"
#include "frontend_files.hpp"
#include "generated_source.hpp"
#include "raw_icon.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Options {
    std::vector<std::filesystem::path> frontend;
    std::filesystem::path icon;
    std::filesystem::path output;
    // Front-end keys, with the leading slash already put in by parse_options where it was missing.
    std::vector<std::string> hashed_scripts;
};

// Reads the arguments as pairs of flag and value. --frontend and --hash-script accumulate, while a
// repeated --icon or --output keeps the last value. nullopt stands for any misuse, and main
// answers it with the usage text.
std::optional<Options> parse_options(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view flag = argv[i];
        const char* value = argv[i + 1];
        if (flag == "--frontend") {
            options.frontend.emplace_back(value);
        } else if (flag == "--icon") {
            options.icon = value;
        } else if (flag == "--output") {
            options.output = value;
        } else if (flag == "--hash-script") {
            const std::string_view key = value;
            // Keys from read_frontend begin with a slash, so "app.js" and "/app.js" must name the
            // same file.
            options.hashed_scripts.push_back(key.starts_with('/') ? std::string(key)
                                                                  : "/" + std::string(key));
        } else {
            return std::nullopt;
        }
    }
    // The program name plus whole pairs makes argc odd. An even count means a last flag without a
    // value, which the loop does not look at: "--icon a.png --output" gives 4.
    if (argc % 2 == 0 || options.frontend.empty() || options.icon.empty() ||
        options.output.empty()) {
        return std::nullopt;
    }
    return options;
}

// Gathers all that the generated source needs and stops at the first failure.
shell::Result<embed::EmbeddedFrontend> embed_frontend(const Options& options) {
    auto files = embed::read_frontend(options.frontend);
    if (!files) {
        return shell::Error{files.error()};
    }
    embed::EmbeddedFrontend frontend;
    // Must run before the compression loop, which moves the keys out of files and would leave
    // nothing to search by. The hash covers the plain bytes, not the Brotli stream.
    for (const auto& key : options.hashed_scripts) {
        const auto file = std::find_if(files.value().begin(), files.value().end(),
                                       [&](const embed::FrontendFile& f) { return f.key == key; });
        if (file == files.value().end()) {
            return shell::Error{"no file " + key + " to hash in the front-end"};
        }
        frontend.script_hashes.push_back(embed::csp_sha256_source(file->bytes));
    }
    // files is sorted by key, and appending in the same order keeps frontend.files sorted as its
    // declaration promises.
    for (auto& file : files.value()) {
        auto compressed = embed::brotli_compress(file.bytes);
        if (!compressed) {
            return shell::Error{file.key + ": " + compressed.error()};
        }
        frontend.files.push_back({std::move(file.key), std::move(compressed).value()});
    }
    auto icon = embed::decode_icon(options.icon);
    if (!icon) {
        return shell::Error{icon.error()};
    }
    frontend.icon = std::move(icon).value();
    return frontend;
}

// Written beside the target and renamed, so that an interrupted run leaves no half a source.
shell::Result<void> write_atomically(const std::filesystem::path& path, const std::string& text) {
    auto partial = path;
    // Extends the file name itself, so "out.cpp" becomes "out.cpp.partial" in the same folder, and
    // the rename stays within one directory.
    partial += ".partial";
    {
        // The inner block closes the file before it is renamed.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
        // Pushes buffered text out so that a full disk shows up here, while the old target is
        // still untouched. An earlier failed write is caught too, since the stream stays failed.
        if (!out.flush()) {
            return shell::Error{"cannot write " + partial.string()};
        }
    }
    std::error_code error;
    std::filesystem::rename(partial, path, error);
    if (error) {
        return shell::Error{"cannot write " + path.string() + ": " + error.message()};
    }
    return {};
}

} // namespace

// Exits with 2 for wrong arguments and with 1 when reading, encoding or writing fails. Writing
// starts after everything has been embedded, so a bad input leaves an earlier output as it was.
int main(int argc, char** argv) {
    const auto options = parse_options(argc, argv);
    if (!options) {
        std::fputs("usage: embed_assets --frontend DIR [--frontend DIR]... --icon PNG "
                   "--output FILE.cpp [--hash-script KEY]...\n",
                   stderr);
        return 2;
    }
    auto frontend = embed_frontend(*options);
    if (!frontend) {
        std::fprintf(stderr, "embed_assets: %s\n", frontend.error().c_str());
        return 1;
    }
    if (auto written = write_atomically(options->output, embed::generated_source(frontend.value()));
        !written) {
        std::fprintf(stderr, "embed_assets: %s\n", written.error().c_str());
        return 1;
    }
    return 0;
}
