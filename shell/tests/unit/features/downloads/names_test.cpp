#include "downloads/download_names.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <string>

namespace {

struct NameCase {
    std::string suggested;
    std::string safe;
};

TEST(SafeFileName, KeepsOnlyAHarmlessLastPart) {
    const NameCase cases[] = {
        {"report.pdf", "report.pdf"},
        {"../../.bashrc", "bashrc"},
        {"/etc/passwd", "passwd"},
        {"folder\\evil.desktop", "evil.desktop"},
        {"...hidden", "hidden"},
        {" . spaced . ", "spaced"},
        {"line\nbreak\t.txt", "linebreak.txt"},
        {"invoice\u202Efdp.exe", "invoicefdp.exe"},
        // What else draws nothing stands out, separators as the engine's format characters.
        {"a\u2028b\u2029c\u200Bd\uFEFFe\u00ADf.txt", "a_b_c_d_e_f.txt"},
        {"caf\xC3\xA9.txt", "caf\xC3\xA9.txt"},
        {"bad\xFF.txt", "bad\xEF\xBF\xBD.txt"},
        {"", "download"},
        {"../", "download"},
        {"..", "download"},
    };
    for (const auto& [suggested, safe] : cases) {
        EXPECT_EQ(shell::safe_file_name(suggested), safe) << suggested;
    }
}

TEST(SafeFileName, CutsLongNamesButKeepsTheExtension) {
    const std::string long_stem(400, 'a');
    const std::string safe = shell::safe_file_name(long_stem + ".tar.gz");
    EXPECT_LE(shell::partial_name(shell::numbered_name(safe, 999)).size(), 255u);
    EXPECT_TRUE(safe.ends_with("a.tar.gz")) << safe;

    // A cut never splits a character.
    const std::string wide =
        shell::safe_file_name(std::string(150, 'x') + "\xC3\xA9" + std::string(200, 'y'));
    EXPECT_LE(wide.size(), 255u);
    // The two-byte character starts at byte 150. Had the cut fallen between its bytes, the name
    // would not be valid UTF-8.
    EXPECT_TRUE(g_utf8_validate(wide.c_str(), -1, nullptr));
}

// "tar.gz" counts as one extension, but in "v1.2.zip" only "zip" does, so the number goes after
// "v1.2".
TEST(NumberedName, NumbersBeforeTheExtension) {
    EXPECT_EQ(shell::numbered_name("report.pdf", 0), "report.pdf");
    EXPECT_EQ(shell::numbered_name("report.pdf", 2), "report (2).pdf");
    EXPECT_EQ(shell::numbered_name("archive.tar.gz", 1), "archive (1).tar.gz");
    EXPECT_EQ(shell::numbered_name("README", 1), "README (1)");
    EXPECT_EQ(shell::numbered_name("v1.2.zip", 3), "v1.2 (3).zip");
}

} // namespace
