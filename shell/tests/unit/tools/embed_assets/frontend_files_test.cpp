/*
 * Checks how embed::read_frontend merges several folders into one list of files. Each test writes
 * real files into a temporary folder of its own, reads them back through the function and compares
 * keys, bytes or the error.
 */
#include "frontend_files.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class FrontendFolders : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so it needs a writable buffer, and afterwards
        // `pattern` holds the name of the folder it made.
        std::string pattern = (fs::temp_directory_path() / "frontend-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override { fs::remove_all(root_); }

    // Creates missing parent folders first. The stream is a temporary that closes at the end of
    // its statement, so the text is on disk before read_frontend looks for it.
    fs::path write(const std::string& relative, const std::string& text) {
        const fs::path path = root_ / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    fs::path root_;
};

std::vector<std::string> keys_of(const std::vector<embed::FrontendFile>& files) {
    std::vector<std::string> keys;
    for (const auto& file : files) {
        keys.push_back(file.key);
    }
    return keys;
}

TEST_F(FrontendFolders, LaterFoldersAddTheirFilesUnderTheSameRoot) {
    write("base/index.html", "start");
    write("base/main.js", "report");
    write("pages/sub/page.html", "page");
    auto files = embed::read_frontend({root_ / "base", root_ / "pages"});
    ASSERT_TRUE(files) << files.error();
    // A key is the path below its own folder with a slash in front; "base" and "pages" do not
    // appear in it.
    EXPECT_EQ(keys_of(files.value()),
              (std::vector<std::string>{"/index.html", "/main.js", "/sub/page.html"}));
    EXPECT_EQ(std::string(files.value()[2].bytes.begin(), files.value()[2].bytes.end()), "page");
}

TEST_F(FrontendFolders, APathInTwoFoldersIsAnErrorNamingBoth) {
    write("base/main.js", "one");
    write("pages/main.js", "two");
    auto files = embed::read_frontend({root_ / "base", root_ / "pages"});
    ASSERT_FALSE(files);
    EXPECT_EQ(files.error(), "/main.js is in both " + (root_ / "base").string() + " and " +
                                 (root_ / "pages").string());
}

TEST_F(FrontendFolders, AMissingFolderIsAnError) {
    auto files = embed::read_frontend({root_ / "absent"});
    ASSERT_FALSE(files);
    EXPECT_NE(files.error().find("cannot list"), std::string::npos) << files.error();
}

} // namespace
