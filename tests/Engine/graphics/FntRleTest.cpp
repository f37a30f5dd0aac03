#include <gtest/gtest.h>

#include <vector>

#include "Engine/graphics/FntRle.h"
#include "Engine/graphics/FntTestNibbles.h"

namespace {

std::vector<uint8_t> Pixels(FntRleReader* r) {
    std::vector<uint8_t> out;
    uint8_t v;
    while (FntRleReadPixel(r, &v)) out.push_back(v);
    return out;
}

TEST(FntRleTest, HeaderAndTwoToneRuns) {
    // Header nibbles 2, 3, 4 (top 2, 4 wide, 5 high), mode 0, run nibble 3
    // (4 pixels of 0), then 255 for 15 + 1 = 16 pixels: 20 in all.
    FntTestNibbles s;
    s.Put({2, 3, 4, 0, 3, 15, 0}).Align();
    s.Put({0, 0, 0, 15, 0}).Align();  // the next image: 1 x 1 of 255
    FntRleReader r;
    ASSERT_TRUE(FntRleOpen(&r, s.Data(), s.End()));
    EXPECT_EQ(r.top, 2u);
    EXPECT_EQ(r.width, 4u);
    EXPECT_EQ(r.height, 5u);
    std::vector<uint8_t> want(4, 0);
    want.resize(20, 255);
    EXPECT_EQ(Pixels(&r), want);
    EXPECT_FALSE(r.failed);
    // Seven nibbles: the image ends after byte 3, where the next one starts.
    EXPECT_EQ(FntRleEnd(&r), s.Data() + 4);
    ASSERT_TRUE(FntRleOpen(&r, FntRleEnd(&r), s.End()));
    EXPECT_EQ(Pixels(&r), std::vector<uint8_t>{255});
    EXPECT_EQ(FntRleEnd(&r), s.End());
}

TEST(FntRleTest, SmallNumbersRunLengthsAndGreyTokens) {
    // Top: nibble 9 then 2 gives (9 & 7) + 8 x 2 = 17. Image 6 x 7 = 42 pixels
    // (width - 1 = 5, height - 1 = 6), mode 15: a run of 15, 15, 3 = 34 pixels
    // of 255, then 8 of 0 (nibble 7).
    FntTestNibbles s;
    s.Put({9, 2, 5, 6, 15, 15, 15, 3, 7});
    FntRleReader r;
    ASSERT_TRUE(FntRleOpen(&r, s.Data(), s.End()));
    EXPECT_EQ(r.top, 17u);
    uint8_t v;
    uint32_t n;
    ASSERT_TRUE(FntRleReadRun(&r, &v, &n));
    EXPECT_EQ(v, 255);
    EXPECT_EQ(n, 34u);
    ASSERT_TRUE(FntRleReadRun(&r, &v, &n));
    EXPECT_EQ(v, 0);
    EXPECT_EQ(n, 8u);
    EXPECT_FALSE(FntRleReadRun(&r, &v, &n));
    EXPECT_FALSE(r.failed);

    // Grey: 5 x 1 (header 0, 4, 0, mode 1): token 7 is one pixel of 189,
    // tokens 15, 2 three pixels of 255, token 1 one pixel of 102.
    FntTestNibbles g;
    g.Put({0, 4, 0, 1, 7, 15, 2, 1});
    ASSERT_TRUE(FntRleOpen(&r, g.Data(), g.End()));
    EXPECT_EQ(Pixels(&r), (std::vector<uint8_t>{189, 255, 255, 255, 102}));
    EXPECT_EQ(FntRleEnd(&r), g.End());
}

TEST(FntRleTest, SkipAcrossRuns) {
    FntTestNibbles s;
    s.Put({0, 3, 1, 0, 2, 2, 1});  // 4 x 2 from 0: runs 3, 3, 2
    FntRleReader r;
    ASSERT_TRUE(FntRleOpen(&r, s.Data(), s.End()));
    ASSERT_TRUE(FntRleSkip(&r, 4));  // into the second run
    uint8_t v;
    uint32_t n;
    ASSERT_TRUE(FntRleReadRun(&r, &v, &n));
    EXPECT_EQ(v, 255);
    EXPECT_EQ(n, 2u);
    EXPECT_FALSE(FntRleSkip(&r, 3));  // only 2 remain
    EXPECT_TRUE(r.failed);

    ASSERT_TRUE(FntRleOpen(&r, s.Data(), s.End()));
    ASSERT_TRUE(FntRleSkip(&r, UINT32_MAX));
    EXPECT_EQ(r.pixelsLeft, 0u);
    EXPECT_EQ(FntRleEnd(&r), s.End());
}

// Damaged images fail softly: the reader refuses, and never reads past end.
TEST(FntRleTest, DamagedImagesFail) {
    struct Case {
        const char* what;
        std::initializer_list<int> nibbles;
    } cases[] = {
        {"mode 2", {0, 0, 0, 2, 0}},
        {"mode 14", {0, 1, 1, 14, 0}},
        {"run longer than the pixels", {0, 1, 0, 0, 5}},             // 2 pixels, run 6
        {"second run too long", {0, 1, 1, 0, 1, 3}},                 // 4 pixels: 2, then 4
        {"grey run too long", {0, 0, 0, 1, 0, 15, 15}},              // 1 pixel, run of 32+
        {"data ends in the header", {9}},                            // the second nibble is missing
        {"data ends in the pixels", {0, 15, 15, 0, 15, 15, 15, 1}},  // 128 x 1, 32 given
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FntTestNibbles s;
        s.Put(c.nibbles);
        // Exact-size copy so that the sanitizer sees a read past the end.
        std::vector<uint8_t> exact(s.bytes);
        FntRleReader r;
        bool ok = FntRleOpen(&r, exact.data(), exact.data() + exact.size());
        if (ok) ok = FntRleSkip(&r, UINT32_MAX);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(r.failed);
        uint8_t v;
        EXPECT_FALSE(FntRleReadPixel(&r, &v));
    }
    FntRleReader r;
    EXPECT_FALSE(FntRleOpen(&r, nullptr, nullptr));
}

}  // namespace
