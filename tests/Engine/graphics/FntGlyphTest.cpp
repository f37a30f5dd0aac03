#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Engine/graphics/FntGeo.h"
#include "Engine/graphics/FntHash.h"
#include "Engine/graphics/FntHist.h"
#include "Engine/graphics/FntTestNibbles.h"

namespace {

FntGlyph Record(uint32_t offset) {
    FntGlyph g{};
    g.dataOffset = offset;
    return g;
}

TEST(FntHashTest, CodesSharingASlotChain) {
    FntHashTable t;
    FntHashInit(&t);
    EXPECT_EQ(FntHashFind(&t, 5), nullptr);  // empty table
    FntHashInsert(&t, 5, Record(100));
    FntHashInsert(&t, 2053, Record(200));  // 2053 & 2047 = 5
    ASSERT_EQ(t.records.Count(), 2049u);   // 2048 home slots and one chained copy
    FntGlyph* home = FntHashFind(&t, 2053);
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home, &t.records[5]);  // the newest entry sits in the home slot
    EXPECT_EQ(home->dataOffset, 200u);
    FntGlyph* older = FntHashFind(&t, 5);
    ASSERT_NE(older, nullptr);
    EXPECT_EQ(older, &t.records[2048]);
    EXPECT_EQ(older->dataOffset, 100u);
    EXPECT_EQ(home->next, 2048u);
    EXPECT_EQ(FntHashFind(&t, 4101), nullptr);  // same slot, never inserted
    EXPECT_EQ(FntHashFind(&t, 0), nullptr);

    uint16_t code = 0;
    std::vector<uint16_t> seen;
    for (FntGlyph* g = FntHashNext(&t, nullptr, &code); g; g = FntHashNext(&t, g, &code))
        seen.push_back(code);
    EXPECT_EQ(seen, (std::vector<uint16_t>{2053, 5}));

    FntHashInit(&t);
    FntHashSetSize(&t, 100);  // next power of two: 128 slots
    EXPECT_EQ(t.mask, 127u);
    FntHashSetSize(&t, 64);
    EXPECT_EQ(t.mask, 63u);
}

// Two glyphs in one range: A is 3 x 2 at top 1, grey; B is 2 x 2 two-tone.
struct Range {
    FntTestNibbles s;
    Range() {
        // A: 102 255 255 / 0 0 189 (grey tokens 1, 15+run 2, 0+run 2, 7).
        s.Put({1, 2, 1, 1, 1, 15, 1, 0, 1, 7}).Align();
        // B at top 0: 0 255 / 255 255 (mode 0, runs 1 and 3).
        s.Put({0, 1, 1, 0, 0, 2}).Align();
    }
};

TEST(FntGlyphTest, InitSizeAndBlit) {
    Range rg;
    std::vector<uint8_t> data(rg.s.bytes);
    const uint32_t size = static_cast<uint32_t>(data.size());
    FntGlyph a{}, b{};
    const uint32_t lenA = FntGlyphInit(&a, data.data(), size, 0, 3);
    EXPECT_EQ(lenA, 5u);  // ten nibbles
    EXPECT_EQ(a.rangeIndex, 3u);
    EXPECT_EQ(FntGlyphInit(&b, data.data(), size, lenA, 3), 3u);
    uint32_t dims[2];
    ASSERT_TRUE(FntGlyphSize(&a, dims, data.data(), size));
    EXPECT_EQ(dims[0], 3u);
    EXPECT_EQ(dims[1], 2u);

    // Blit A into a 4 x 3 window from glyph point (1, 1): glyph rows 1 and 2
    // (its image rows), columns 1 and 2; the destination keeps larger bytes.
    uint8_t dst[3 * 4];
    std::memset(dst, 50, sizeof(dst));
    const uint32_t rect[4] = {1, 1, 5, 4};
    ASSERT_TRUE(FntGlyphBlit(&a, dst, data.data(), size, 4, rect));
    const uint8_t want[3 * 4] = {255, 255, 50, 50, 50, 189, 50, 50, 50, 50, 50, 50};
    EXPECT_EQ(0, std::memcmp(dst, want, sizeof(want)));

    // An offset outside the data, and an image cut short, are refused.
    FntGlyph bad{};
    EXPECT_EQ(FntGlyphInit(&bad, data.data(), size, size, 0), 0u);
    EXPECT_EQ(FntGlyphInit(&bad, data.data(), lenA - 1, 0, 0), 0u);
}

TEST(FntGlyphTest, ProfileBandsAndTheClamp) {
    // 4 x 4 at top 0, mode 1 grey, rows: 255 0 0 0 / 0 189 0 0 / 0 0 102 0 / 0 0 0 255.
    FntTestNibbles s;
    s.Put({0, 3, 3, 1, 15, 0, 0, 3, 7, 0, 3, 1, 0, 3, 15, 0});
    std::vector<uint8_t> data(s.bytes);
    const uint32_t size = static_cast<uint32_t>(data.size());
    FntGlyph g{};
    ASSERT_NE(FntGlyphInit(&g, data.data(), size, 0, 0), 0u);

    const uint32_t box[2] = {18, 4};  // one row per band
    ASSERT_TRUE(FntGlyphProfile(&g, data.data(), size, box, 150, 1));
    EXPECT_EQ(g.profileMeasured, 1u);
    const uint32_t off[4] = {0, 1, 0xFFFFFFFFu, 3}, wid[4] = {1, 1, 0, 1};  // 102 is below 150
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(g.profileOffset[b], off[b]) << b;
        EXPECT_EQ(g.profileWidth[b], wid[b]) << b;
    }

    // A line box of 2 rows is shorter than the glyph: rows 2 and 3 would be
    // bands 4 and 6; they stay in band 3.
    const uint32_t small[2] = {18, 2};
    ASSERT_TRUE(FntGlyphProfile(&g, data.data(), size, small, 100, 1));
    EXPECT_EQ(g.profileOffset[0], 0u);  // row 0
    EXPECT_EQ(g.profileWidth[0], 1u);
    EXPECT_EQ(g.profileOffset[2], 1u);  // row 1: 4 x 1 / 2 = 2
    EXPECT_EQ(g.profileOffset[3], 2u);  // rows 2 and 3: columns 2..3
    EXPECT_EQ(g.profileWidth[3], 2u);

    ASSERT_TRUE(FntGlyphProfile(&g, data.data(), size, box, 150, 0));
    EXPECT_EQ(g.profileMeasured, 0u);
    for (int b = 0; b < 4; ++b) EXPECT_EQ(g.profileWidth[b], 4u);
}

TEST(FntHistTest, BuildModeAndPercentile) {
    Range rg;
    std::vector<uint8_t> data(rg.s.bytes);
    uint32_t h[256];
    ASSERT_TRUE(FntHistBuild(h, data.data(), data.data() + data.size()));
    EXPECT_EQ(h[0], 2u + 1u);
    EXPECT_EQ(h[255], 2u + 3u);
    EXPECT_EQ(h[102], 1u);
    EXPECT_EQ(h[189], 1u);
    // Cut into the second image: refused.
    EXPECT_FALSE(FntHistBuild(h, data.data(), data.data() + data.size() - 1));

    uint32_t p[256] = {};
    p[1] = 10;
    p[2] = 10;
    // Target 10: the count at 1 does not exceed it, the one at 2 does.
    EXPECT_EQ(FntHistPercentile(p, 0, 255, 50), 2);
    EXPECT_EQ(FntHistPercentile(p, 0, 255, 49), 1);     // target 9
    EXPECT_EQ(FntHistPercentile(p, 0, 255, 100), 255);  // nothing exceeds 20
    EXPECT_EQ(FntHistPercentile(p, 10, 20, 50), 10);    // no counts: lo
    EXPECT_EQ(FntHistMode(p, 0, 255), 1);               // tie: the lowest
    EXPECT_EQ(FntHistMode(p, 5, 9), 5);                 // all equal: lo
    p[200] = 11;
    EXPECT_EQ(FntHistMode(p, 0, 255), 200);
}

FntGlyph Profile(std::initializer_list<uint32_t> off, std::initializer_list<uint32_t> wid) {
    FntGlyph g{};
    std::copy(off.begin(), off.end(), g.profileOffset);
    std::copy(wid.begin(), wid.end(), g.profileWidth);
    g.profileMeasured = 1;
    return g;
}

TEST(FntCursorTest, PlaceAndAdvance) {
    FntCursor c;
    FntCursorClear(&c);
    const FntGlyph flat = Profile({0, 0, 0, 0}, {5, 5, 5, 5});
    EXPECT_EQ(FntCursorPlace(&c, &flat, 2, 0), 2u);  // empty line: just the gap

    // An "L" then a "T": bands {10, 10, 10, 20}; the T's ink starts at 0 in
    // band 0 and 3 in bands 1-3. x = max(0, 10, 10 - 3, 10 - 3, 20 - 3) = 17,
    // + gap 1 = 18; E = 9, E / 3 = 3: raised to 20 - 3 = 17 at most; 18 stays.
    c.x = 0;
    c.band[0] = 10, c.band[1] = 10, c.band[2] = 10, c.band[3] = 20;
    const FntGlyph t = Profile({0, 3, 3, 3}, {9, 3, 3, 3});
    EXPECT_EQ(FntCursorPlace(&c, &t, 1, 0), 18u);
    // Advance by 0: bands reach x + offset + width.
    EXPECT_EQ(FntCursorAdvance(&c, &t, 0), 27u);
    EXPECT_EQ(c.band[0], 27u);
    EXPECT_EQ(c.band[1], 24u);
    EXPECT_EQ(c.band[3], 24u);

    // Without a measured profile: the pen goes past band 0.
    FntGlyph box{};
    box.profileWidth[0] = 4;
    FntCursorSet(&c, 3);
    c.band[0] = 7;
    EXPECT_EQ(FntCursorPlace(&c, &box, 1, 0), 8u);
    EXPECT_EQ(FntCursorAdvance(&c, &box, 1), 13u);  // max(7 + 1, 9 + 4)
    for (uint32_t b : c.band) EXPECT_EQ(b, 13u);
    EXPECT_EQ(FntCursorBreak(&c, 2), 13u);
    EXPECT_EQ(c.x, 15u);
    EXPECT_EQ(c.band[2], 15u);
}

}  // namespace
