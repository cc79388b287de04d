#include "frontend_files.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

namespace embed {

shell::Result<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return shell::Error{"cannot open " + path.string()};
    }
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
    if (in.bad()) {
        return shell::Error{"cannot read " + path.string()};
    }
    return bytes;
}

shell::Result<std::vector<FrontendFile>> read_frontend(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::recursive_directory_iterator walk(folder, error);
    if (error) {
        return shell::Error{"cannot list " + folder.string() + ": " + error.message()};
    }
    std::vector<FrontendFile> files;
    for (const auto end = std::filesystem::recursive_directory_iterator(); walk != end;
         walk.increment(error)) {
        if (error) {
            return shell::Error{"cannot list " + folder.string() + ": " + error.message()};
        }
        if (!walk->is_regular_file()) {
            continue;
        }
        auto bytes = read_file(walk->path());
        if (!bytes) {
            return shell::Error{bytes.error()};
        }
        const auto relative = walk->path().lexically_relative(folder).generic_string();
        files.push_back({"/" + relative, std::move(bytes).value()});
    }
    if (error) {
        return shell::Error{"cannot list " + folder.string() + ": " + error.message()};
    }
    std::sort(files.begin(), files.end(),
              [](const FrontendFile& a, const FrontendFile& b) { return a.key < b.key; });
    return files;
}

} // namespace embed
