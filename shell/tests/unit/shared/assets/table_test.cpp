// The Brotli-backed table on its own: decoding, bad entries, hash lists.

#include "test_support.hpp"

#include <gtest/gtest.h>

namespace {

using assets_test::brotli;
using assets_test::bytes_of;
using assets_test::FixtureTable;

// Bytes that barely compress, so both the stored and the plain form span many 4 KiB chunks.
std::vector<std::uint8_t> noise(std::size_t size) {
    // A linear congruential generator with a fixed seed, so each run tests the same bytes. The
    // state wraps modulo 2^32, which is well defined for an unsigned type.
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t state = 12345;
    for (auto& byte : bytes) {
        state = state * 1103515245 + 12345;
        // Takes the top byte because the low bits of such a generator repeat after short periods,
        // and a repeating pattern would compress well.
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return bytes;
}

TEST(BrotliAssets, DecodesEntriesLargerThanOneChunkEachTime) {
    const auto plain = noise(50'000);
    FixtureTable fixture;
    fixture.add_stored("/big.bin", brotli(plain)).add("/empty.txt", "");
    const auto table = fixture.build();
    // Guards the premise: if the stored form fitted in a few chunks, the test would pass without
    // exercising the decoder's loop over its input.
    ASSERT_GT(brotli(plain).size(), 3 * 4096u);
    EXPECT_EQ(table.get("/big.bin"), plain);
    EXPECT_EQ(table.get("/big.bin"), plain) << "a second lookup decodes anew";
    // An empty file is present with no bytes, which is different from `nullopt`. Its stored form
    // is still a valid, non-empty stream.
    EXPECT_EQ(table.get("/empty.txt"), std::vector<std::uint8_t>{});
}

TEST(BrotliAssets, EntriesThatAreNotOneWholeStreamYieldNothing) {
    // The intact stream is kept to be stored as `/whole`, proving that the damage, not the data,
    // causes the refusals.
    auto whole = brotli(noise(10'000));
    auto cut_short = whole;
    cut_short.resize(whole.size() / 2);
    auto with_trailing_bytes = whole;
    // The stream before this byte is complete, so a decoder that stopped at its end without
    // checking for leftover input would accept it.
    with_trailing_bytes.push_back(0x00);

    FixtureTable fixture;
    fixture.add_stored("/cut", cut_short)
        .add_stored("/trailing", with_trailing_bytes)
        .add_stored("/garbage", bytes_of("this is not a brotli stream"))
        .add_stored("/none", {})
        .add_stored("/whole", whole);
    const auto table = fixture.build();
    // `/none` stores zero bytes, which is not a stream at all, unlike the compressed empty text in
    // the test above.
    for (const char* key : {"/cut", "/trailing", "/garbage", "/none"}) {
        EXPECT_EQ(table.get(key), std::nullopt) << key;
    }
    EXPECT_TRUE(table.get("/whole"));
}

TEST(BrotliAssets, IterGivesStoredBytesAndHashesJoinGlobalAndPageLists) {
    FixtureTable fixture;
    fixture.add("/index.html", "<!doctype html>").add("/a.js", "a()");
    const shell::CspSourceHash script{shell::CspSourceHash::Kind::Script, "'sha256-s'"};
    const shell::CspSourceHash style{shell::CspSourceHash::Kind::Style, "'sha256-t'"};
    const auto table = fixture.build({script}, {{"/index.html", {style}}});

    const auto entries = table.iter();
    ASSERT_EQ(entries.size(), 2u);
    // Entries come in key order, not in the order added: `/index.html` went in first.
    EXPECT_EQ(entries[0].first, "/a.js");
    EXPECT_EQ(std::vector<std::uint8_t>(entries[0].second.begin(), entries[0].second.end()),
              brotli(bytes_of("a()")));

    const auto page = table.csp_hashes("/index.html");
    // The global hashes come before the page's own, and a key without a list of its own gets the
    // global ones alone.
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].source, "'sha256-s'");
    EXPECT_EQ(page[1].source, "'sha256-t'");
    EXPECT_EQ(page[1].kind, shell::CspSourceHash::Kind::Style);
    ASSERT_EQ(table.csp_hashes("/other.html").size(), 1u);
}

} // namespace
