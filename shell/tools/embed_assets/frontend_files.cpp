/*
 * Loads front-end folders into memory as pairs of key and bytes. read_frontend walks the folders
 * in the order given, and each walk appends to one shared vector. The keys just appended are
 * checked against those already seen before the next folder is read, and the whole list is sorted
 * at the end. The first error met is returned in place of a partial list.
 */
#include "frontend_files.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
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

namespace {

shell::Result<void> read_folder(const std::filesystem::path& folder,
                                std::vector<FrontendFile>& files) {
    std::error_code error;
    std::filesystem::recursive_directory_iterator walk(folder, error);
    if (error) {
        return shell::Error{"cannot list " + folder.string() + ": " + error.message()};
    }
    for (const auto end = std::filesystem::recursive_directory_iterator(); walk != end;
         walk.increment(error)) {
        if (error) {
            return shell::Error{"cannot list " + folder.string() + ": " + error.message()};
        }
        // Follows symlinks, so a link to a regular file counts as one. Directories are passed over
        // here, but the walk still descends into them.
        if (!walk->is_regular_file()) {
            continue;
        }
        auto bytes = read_file(walk->path());
        if (!bytes) {
            return shell::Error{bytes.error()};
        }
        // With folder "dist", the file "dist/js/app.js" gives "js/app.js" and so the key
        // "/js/app.js".
        const auto relative = walk->path().lexically_relative(folder).generic_string();
        files.push_back({"/" + relative, std::move(bytes).value()});
    }
    // A failed increment makes walk the end iterator, which leaves the loop before the check
    // inside it can run, so the error is picked up here.
    if (error) {
        return shell::Error{"cannot list " + folder.string() + ": " + error.message()};
    }
    return {};
}

} // namespace

shell::Result<std::vector<FrontendFile>>
read_frontend(const std::vector<std::filesystem::path>& folders) {
    std::vector<FrontendFile> files;
    std::map<std::string, std::filesystem::path> folder_of;
    for (const auto& folder : folders) {
        // Entries from this index on belong to the current folder.
        const std::size_t first = files.size();
        if (auto read = read_folder(folder, files); !read) {
            return shell::Error{read.error()};
        }
        for (std::size_t i = first; i < files.size(); ++i) {
            // emplace leaves an existing entry alone, so on a clash seen still names the folder
            // that held the key first.
            const auto [seen, added] = folder_of.emplace(files[i].key, folder);
            if (!added) {
                return shell::Error{files[i].key + " is in both " + seen->second.string() +
                                    " and " + folder.string()};
            }
        }
    }
    // Keys are unique by now, so even an unstable sort has just one possible result.
    std::sort(files.begin(), files.end(),
              [](const FrontendFile& a, const FrontendFile& b) { return a.key < b.key; });
    return files;
}

} // namespace embed
