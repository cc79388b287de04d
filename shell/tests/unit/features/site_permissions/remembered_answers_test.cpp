/*
 * Checks that answers, kept by origin and permission name, reach a JSON file and are read back by
 * a later object. A lookup tells three states apart: allowed, refused and not answered, the last
 * being nullopt. Each test gets its own temporary folder, removed afterwards.
 */
#include "site_permissions/remembered_answers.hpp"

#include <filesystem>
#include <fstream>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace shell {
namespace {

class RememberedAnswersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char* made = g_dir_make_tmp("answers-XXXXXX", nullptr);
        ASSERT_NE(made, nullptr);
        folder_ = made;
        // GLib allocated the name, so it is freed here once the path holds its own copy.
        g_free(made);
        // The folders data and app do not exist yet, so the first remember() has to make them.
        file_ = folder_ / "data" / "app" / "permissions.json";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path folder_;
    std::filesystem::path file_;
};

TEST_F(RememberedAnswersTest, AnswersSurviveInAFileOnlyTheUserReads) {
    {
        RememberedAnswers answers(file_.string());
        EXPECT_EQ(answers.answer("https://a.test", "camera"), std::nullopt);
        ASSERT_TRUE(answers.remember("https://a.test", "camera", true));
        ASSERT_TRUE(answers.remember("https://a.test", "geolocation", false));
        ASSERT_TRUE(answers.remember("https://b.test", "camera", false));
    }
    // The first object is gone by now, so these answers can only come from the file.
    RememberedAnswers again(file_.string());
    EXPECT_EQ(again.answer("https://a.test", "camera"), true);
    EXPECT_EQ(again.answer("https://a.test", "geolocation"), false);
    EXPECT_EQ(again.answer("https://b.test", "camera"), false);
    EXPECT_EQ(again.answer("https://b.test", "geolocation"), std::nullopt);
    EXPECT_EQ(again.answer("https://a.test:8443", "camera"), std::nullopt);

    struct stat info {};
    ASSERT_EQ(stat(file_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(file_.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(RememberedAnswersTest, ADamagedFileCountsAsEmptyAndIsReplacedWhole) {
    std::filesystem::create_directories(file_.parent_path());
    // The damage runs from broken syntax to valid JSON of the wrong shape: an array at the top, a
    // string in place of an origin's answers, and "yes" in place of a boolean.
    for (const char* damaged : {"{not json", "[]", R"({"origins": {"https://a.test": "allow"}})",
                                R"({"origins": {"https://a.test": {"camera": "yes"}}})"}) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // it is read.
        std::ofstream(file_) << damaged;
        RememberedAnswers answers(file_.string());
        EXPECT_EQ(answers.answer("https://a.test", "camera"), std::nullopt) << damaged;
        ASSERT_TRUE(answers.remember("https://b.test", "camera", true));
        EXPECT_EQ(RememberedAnswers(file_.string()).answer("https://b.test", "camera"), true);
    }
}

TEST_F(RememberedAnswersTest, AFolderThatCannotBeMadeIsReported) {
    // A plain file named data blocks the folder of that name, which fails whatever rights the user
    // has.
    std::ofstream(folder_ / "data") << "a file where the folder should be";
    RememberedAnswers answers(file_.string());
    EXPECT_FALSE(answers.remember("https://a.test", "camera", true));
    // The answer still holds for this run.
    EXPECT_EQ(answers.answer("https://a.test", "camera"), true);
}

} // namespace
} // namespace shell
