#pragma once

#include <acl/libacl.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/acl.h>
#include <unistd.h>

namespace fs = std::filesystem;

// `text` in the short form setfacl takes: "u::rwx,u:54321:rwx,g::r-x,m::rwx,o::r-x".
inline void set_acl(const fs::path& path, const char* text, acl_type_t type = ACL_TYPE_ACCESS) {
    acl_t acl = ::acl_from_text(text);
    ASSERT_NE(acl, nullptr) << text;
    const int set = ::acl_set_file(path.c_str(), type, acl);
    ::acl_free(acl);
    ASSERT_EQ(set, 0) << path << ": " << text;
}

// A private folder of the test's, removed after it.
class TempTree : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "envfile-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }

    void TearDown() override {
        std::error_code ignored;
        fs::permissions(root_ / "locked", fs::perms::owner_all, ignored);
        fs::remove_all(root_, ignored);
    }

    fs::path dir(const fs::path& relative) const {
        fs::create_directories(root_ / relative);
        return root_ / relative;
    }

    void write(const fs::path& relative, const std::string& content) const {
        std::ofstream(root_ / relative, std::ios::binary) << content;
    }

    // "{root}" in `text` stands for the tree's folder.
    std::string at_root(std::string text) const {
        for (auto at = text.find("{root}"); at != std::string::npos; at = text.find("{root}")) {
            text.replace(at, 6, root_.string());
        }
        return text;
    }

    fs::path root_;
};

// Who a row of a rule table needs to be run by, and why.
enum class Runner { anyone, root, not_root };

// Why this run cannot run a row that needs `runner`; nothing when it can.
inline const char* cannot_run(Runner runner) {
    if (runner == Runner::root && ::geteuid() != 0) {
        return "only root can hand a file or folder to another user; the root run has this row";
    }
    if (runner == Runner::not_root && ::geteuid() == 0) {
        return "permissions do not bind root; the run as the test user has this row";
    }
    return nullptr;
}
