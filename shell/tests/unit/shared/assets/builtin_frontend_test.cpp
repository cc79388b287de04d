// The front-end as the build embeds it, checked against the files on disk.

#include "assets/serve_builtin_asset.hpp"
#include "shell/embedded_frontend.hpp"
#include "test_support.hpp"

#include <filesystem>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <set>

namespace {

using assets_test::frontend_file;
using assets_test::read_file;

constexpr std::string_view origin = "app://localhost";

struct ServeCase {
    std::string url;
    std::string served_file; // relative to the front-end folder
    std::string content_type;
};

TEST(BuiltinFrontend, ServesEachRequestWithTheRightFileAndType) {
    const std::vector<ServeCase> cases = {
        {"app://localhost/", "index.html", "text/html"},
        {"app://localhost", "index.html", "text/html"},
        {"app://localhost/index.html/", "index.html", "text/html"},
        {"app://localhost/index", "index.html", "text/html"},
        {"app://localhost/styles.css?x=1#y", "styles.css", "text/css"},
        {"app://localhost/main.js#top", "main.js", "text/javascript"},
        {"app://localhost/main%2Ejs", "main.js", "text/javascript"},
        {"app://localhost/missing.png", "index.html", "text/html"},
        {"app://localhost/assets", "index.html", "text/html"},
        {"app://localhost/assets/shell.svg", "assets/shell.svg", "image/svg+xml"},
        {"app://localhost/assets/javascript.svg", "assets/javascript.svg", "image/svg+xml"},
        {"https://example.com/main.js", "index.html", "text/html"},
        {"app://localhostile/main.js", "index.html", "text/html"},
    };
    const auto assets = shell::embedded::builtin_assets();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto response = shell::serve_builtin_asset(*assets, {}, c.url, origin);
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.content_type, c.content_type);
        EXPECT_EQ(response.body, read_file(frontend_file(c.served_file)));
        // No policy is set, so only the origin and the shell's protection headers go out.
        const decltype(response.headers) expected = {
            {"Access-Control-Allow-Origin", "app://localhost"},
            {"X-Frame-Options", "DENY"},
            {"X-Content-Type-Options", "nosniff"}};
        EXPECT_EQ(response.headers, expected);
    }
}

// Records the keys asked for, to show the order in which candidates are tried.
class RecordingProvider final : public shell::AssetProvider {
  public:
    // Shares ownership of the wrapped provider, so it lives at least as long as the recorder.
    explicit RecordingProvider(std::shared_ptr<const shell::AssetProvider> inner)
        : inner_(std::move(inner)) {}
    void setup() override {}
    std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override {
        // The key is copied into a string, because the view need not stay valid after the call.
        asked.emplace_back(key);
        return inner_->get(key);
    }
    std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> iter() const override {
        return inner_->iter();
    }
    std::vector<shell::CspSourceHash> csp_hashes(std::string_view page) const override {
        return inner_->csp_hashes(page);
    }
    // Mutable because get() is const in the interface and still has to record.
    mutable std::vector<std::string> asked;

  private:
    std::shared_ptr<const shell::AssetProvider> inner_;
};

TEST(BuiltinFrontend, AFolderNameTriesItsCandidatesBeforeTheLoadingPage) {
    RecordingProvider provider(shell::embedded::builtin_assets());
    const auto response =
        shell::serve_builtin_asset(provider, {}, "app://localhost/assets", origin);
    // The name is tried as it stands, then with ".html", then as a folder with its own index.html.
    // Only when all three miss does the loading page answer, so a change in this order can change
    // which file wins.
    const std::vector<std::string> expected = {"/assets", "/assets.html", "/assets/index.html",
                                               "/index.html"};
    EXPECT_EQ(provider.asked, expected);
    EXPECT_EQ(response.body, read_file(frontend_file("index.html")));
}

TEST(BuiltinFrontend, TableHoldsEveryFileOfTheFolderUnderItsKey) {
    std::set<std::string> on_disk;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(FRONTEND_DIR)) {
        if (entry.is_regular_file()) {
            // Brings the path into the form of a key: relative to the folder, with forward slashes
            // and a leading one, as in "/assets/shell.svg".
            on_disk.insert("/" + entry.path().lexically_relative(FRONTEND_DIR).generic_string());
        }
    }
    const auto assets = shell::embedded::builtin_assets();
    std::set<std::string> embedded;
    for (const auto& [key, stored] : assets->iter()) {
        embedded.emplace(key);
        const auto plain = read_file(frontend_file(key.substr(1)));
        // The comparison is strict, so a file too small to shrink under compression would fail
        // here although it is served correctly.
        EXPECT_LT(stored.size(), plain.size()) << key << " is not stored compressed";
        // The table holds the packed bytes, while get() must return the plain ones.
        EXPECT_EQ(assets->get(key), plain) << key;
    }
    // Comparing whole sets catches both a file left out of the table and an entry with no file
    // behind it.
    EXPECT_EQ(embedded, on_disk);
    EXPECT_TRUE(on_disk.contains("/index.html"));
}

TEST(BuiltinFrontend, KeysMatchWithOrWithoutLeadingSlashAndOnlyInTheirOwnCase) {
    const auto assets = shell::embedded::builtin_assets();
    const auto on_disk = read_file(frontend_file("main.js"));
    EXPECT_EQ(assets->get("main.js"), on_disk);
    EXPECT_EQ(assets->get("/main.js"), on_disk);
    EXPECT_EQ(assets->get("/MAIN.JS"), std::nullopt);
    // The provider looks up exact keys apart from the leading slash. Trying ".html" and the other
    // candidates is the work of serve_builtin_asset.
    EXPECT_EQ(assets->get("/main"), std::nullopt);
}

TEST(BuiltinFrontend, EveryPageAllowsExactlyTheServedPageScript) {
    const auto assets = shell::embedded::builtin_assets();
    const auto script = assets->get("/main.js").value();
    // The deleters free the GLib objects even when an assertion leaves the test early.
    std::unique_ptr<GChecksum, decltype(&g_checksum_free)> sha(g_checksum_new(G_CHECKSUM_SHA256),
                                                               g_checksum_free);
    // The hash is taken over the plain script, because a browser hashes the text it receives and
    // not the packed form.
    g_checksum_update(sha.get(), script.data(), static_cast<gssize>(script.size()));
    guint8 digest[32];
    // Goes in as the room in the buffer and comes back as the number of bytes written, 32 for
    // SHA-256.
    gsize length = sizeof digest;
    g_checksum_get_digest(sha.get(), digest, &length);
    std::unique_ptr<gchar, decltype(&g_free)> base64(g_base64_encode(digest, length), g_free);

    const auto hashes = assets->csp_hashes("/index.html");
    ASSERT_EQ(hashes.size(), 1u);
    EXPECT_EQ(hashes[0].kind, shell::CspSourceHash::Kind::Script);
    EXPECT_EQ(hashes[0].source, "'sha256-" + std::string(base64.get()) + "'");
    // 32 bytes make 44 base64 characters; the opening quote with "sha256-" adds 8 and the closing
    // quote 1, which gives 53.
    EXPECT_EQ(hashes[0].source.size(), 53u);
}

TEST(BuiltinFrontend, WindowIconHoldsThePngsPixelsAsStraightRgba) {
    const auto icon = shell::embedded::default_window_icon();
    ASSERT_EQ(icon.width, 32u);
    ASSERT_EQ(icon.height, 32u);
    // 32 rows of 32 pixels at 4 bytes each are 4096 bytes, so one row takes 128.
    ASSERT_EQ(icon.rgba.size(), 4096u);

    std::unique_ptr<GdkPixbuf, decltype(&g_object_unref)> png(
        gdk_pixbuf_new_from_file(ICON_PNG, nullptr), g_object_unref);
    ASSERT_TRUE(png);
    // Without alpha the pixbuf would hold three bytes a pixel, and the rows of 128 bytes compared
    // below would not line up.
    ASSERT_TRUE(gdk_pixbuf_get_has_alpha(png.get()));
    // A pixbuf may pad its rows, so each row starts at a multiple of the stride and only its first
    // 128 bytes are compared. The icon has no padding.
    const int stride = gdk_pixbuf_get_rowstride(png.get());
    const guint8* pixels = gdk_pixbuf_read_pixels(png.get());
    for (int y = 0; y < 32; ++y) {
        const std::vector<std::uint8_t> expected(pixels + y * stride, pixels + y * stride + 128);
        const std::vector<std::uint8_t> row(icon.rgba.begin() + y * 128,
                                            icon.rgba.begin() + (y + 1) * 128);
        ASSERT_EQ(row, expected) << "row " << y;
    }
    // The logo stands on a transparent ground.
    EXPECT_EQ(icon.rgba[3], 0);
    // The alpha byte of the pixel in row 16, column 16: 2048 + 64 + 3 = 2115.
    EXPECT_EQ(icon.rgba[16 * 128 + 16 * 4 + 3], 255);
}

} // namespace
