// Composite textures: the bounding boxes of a part's rectangles, plain and
// masked tinted blits at both qualities, the work texture's size, the
// composite texture sizes and the cape painter.
#include <string>
#include <vector>

#include "Base/rtl/Log.h"
#include "CpsTestFixture.h"
#include "Engine/graphics/GrTex2d.h"
#include "Products/Zv/Av/CpsTexture.h"

namespace {

using namespace cps_test;

class CpsTextureTest : public CpsTest {};

// rules.bin (tools/cpsbuild): profession 1, sex 0. Blit 1 slot 0 {100, 50,
// 301, 151}; slot 3 {0, 0, 16, 8} and {32, 8, 48, 16}; slot 4 one rectangle
// beyond the 512 texels and {0, 0, 8, 8}; blit 0 slot 2 none; the cape one
// rectangle of 256 x 128.
TEST_F(CpsTextureTest, TheBoxCoversThePartsRectanglesDividedByTheQuality) {
    struct Case {
        uint32_t blit, slot, quality, used;
        ICps::Box box;
    } cases[] = {
        {1, 0, 0, 1, {100, 50, 301, 151}},
        {1, 0, 1, 1, {50, 25, 150, 75}},  // integer halves
        {1, 3, 0, 2, {0, 0, 48, 16}},
        {1, 4, 0, 1, {0, 0, 8, 8}},  // the rectangle outside the texture is left out
        {0, 2, 0, 0, {512, 256, 0, 0}},
        {2, 7, 1, 1, {0, 0, 128, 64}},
    };
    for (const Case& c : cases) {
        ICps::Box b;
        EXPECT_EQ(ICps::BlitGetBox(1, 0, c.blit, c.slot, c.quality, &b), c.used)
            << c.blit << c.slot;
        EXPECT_EQ(b.left, c.box.left) << c.blit << "/" << c.slot << "/" << c.quality;
        EXPECT_EQ(b.top, c.box.top) << c.blit << "/" << c.slot << "/" << c.quality;
        EXPECT_EQ(b.right, c.box.right) << c.blit << "/" << c.slot << "/" << c.quality;
        EXPECT_EQ(b.bottom, c.box.bottom) << c.blit << "/" << c.slot << "/" << c.quality;
    }
}

TEST_F(CpsTextureTest, TheWorkTextureIsAPowerOfTwoNoNarrowerThanItIsHigh) {
    struct Case {
        uint32_t w, h, ew, eh;
    } cases[] = {
        {100, 30, 128, 32}, {30, 100, 128, 128}, {16, 8, 16, 8}, {1, 1, 1, 1}, {129, 64, 256, 64}};
    for (const Case& c : cases) {
        uint32_t size[2] = {0, 0};
        ICps::BlitWorkSize(c.w, c.h, size);
        EXPECT_EQ(size[0], c.ew) << c.w << "x" << c.h;
        EXPECT_EQ(size[1], c.eh) << c.w << "x" << c.h;
    }
}

TEST_F(CpsTextureTest, AtHalfQualityARectangleLandsAtHalfItsPlaceAndReadsItsBoxFromTheOrigin) {
    // Rectangle {100, 50, 301, 151} at half quality: {50, 25, 150, 75}; the
    // box starts there, so the source rectangle is {0, 0, 100, 50}.
    HGrTexture src = Argb(128, 64, [](uint32_t x, uint32_t y) { return 0xFF000000u | x << 8 | y; });
    HGrTexture dst = Argb(256, 256, [](uint32_t, uint32_t) { return 0u; });
    ICps::BlitInto(dst, src, 1, 0, 1, 0, 1, 0);
    uint32_t w = 0;
    std::vector<uint32_t> px = Pixels(dst, &w);
    for (uint32_t y = 0; y < 100; ++y)
        for (uint32_t x = 0; x < 200; ++x) {
            const bool inside = x >= 50 && x < 150 && y >= 25 && y < 75;
            const uint32_t want = inside ? 0xFF000000u | (x - 50) << 8 | (y - 25) : 0u;
            ASSERT_EQ(px[y * w + x], want) << x << "," << y;
        }
}

TEST_F(CpsTextureTest, APartWithoutRectanglesPaintsNothing) {
    HGrTexture src = Dxt5(16, 16, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
    HGrTexture dst = Dxt5(64, 64, [](uint32_t, uint32_t) { return 0x00214163u; });
    ICps::BlitInto(dst, src, 1, 0, 0, 2, 0, 0);
    CpsTint tint(ConstTint{0.25f, 1.0f, 0.0f, 1.0f, 1.0f});
    ICps::BlitTintedInto(dst, src, 1, 0, 0, 2, 0, 0, &tint, src);
    uint32_t w = 0;
    for (uint32_t p : Pixels(dst, &w)) ASSERT_EQ(p, 0x00214163u);
}

// Brightness 0.25 at contrast 1 adds 256 x 0.25 = 64 to red, green and blue:
// 0x21, 0x41, 0x63 become 0x61, 0x81, 0xA3.
constexpr uint32_t kBase = 0xFF214163u, kTinted = 0xFF6181A3u;

TEST_F(CpsTextureTest, ATintedBlitTintsOnlyWhereTheMaskIsOpaque) {
    // Blit 1 slot 5: {8, 4, 24, 12}, a 16 x 8 box. The mask is opaque in the
    // left half (x < 8 of the box) and clear in the right.
    HGrTexture src = Dxt5(16, 8, [](uint32_t, uint32_t) { return kBase; });
    HGrTexture mask = Dxt5(16, 8, [](uint32_t x, uint32_t) { return x < 8 ? 0xFF000000u : 0u; });
    HGrTexture dst = Dxt5(32, 16, [](uint32_t, uint32_t) { return 0u; });
    CpsTint tint(ConstTint{0.25f, 1.0f, 0.0f, 1.0f, 1.0f});
    ICps::BlitTintedInto(dst, src, 1, 0, 1, 5, 0, 0, &tint, mask);
    uint32_t w = 0;
    std::vector<uint32_t> px = Pixels(dst, &w);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 32; ++x) {
            const uint32_t got = px[y * w + x];
            if (x < 8 || x >= 24 || y < 4 || y >= 12)
                EXPECT_EQ(got, 0u) << x << "," << y;
            else if (x < 16)  // DXT5 keeps the tinted colour to its 5-6-5 rounding
                EXPECT_TRUE(Near(got, kTinted, 6)) << x << "," << y << " " << std::hex << got;
            else
                EXPECT_EQ(got, kBase) << x << "," << y;
        }

    // Without a mask the whole rectangle takes the tint.
    HGrTexture plain = Dxt5(32, 16, [](uint32_t, uint32_t) { return 0u; });
    ICps::BlitTintedInto(plain, src, 1, 0, 1, 5, 0, 0, &tint, nullptr);
    px = Pixels(plain, &w);
    EXPECT_TRUE(Near(px[4 * w + 8], kTinted, 6)) << std::hex << px[4 * w + 8];
    EXPECT_TRUE(Near(px[11 * w + 23], kTinted, 6)) << std::hex << px[11 * w + 23];
    EXPECT_EQ(px[3 * w + 8], 0u);
}

// The composite textures are DXT5, copied in whole 4 x 4 blocks. A part
// whose rectangle (divided by the quality's divisor) is off that grid is
// logged and left unpainted, plain or tinted; parts on the grid still paint.
// rules.bin, blit 1: slot 0 {100, 50, 301, 151} (50 and 301 off the grid);
// slot 3 {0, 0, 16, 8}, {32, 8, 48, 16} (half quality: {0, 0, 8, 4}, {16, 4,
// 24, 8}, still on it); slot 5 {8, 4, 24, 12} (half: {4, 2, 12, 6}, off).
TEST_F(CpsTextureTest, ARectangleOffTheBlockGridLeavesItsPartUnpainted) {
    static std::vector<std::string> lines;
    lines.clear();
    LogSinkProc sink = [](uint32_t, const char16_t* text) {
        std::string line;
        for (const char16_t* c = text; *c; ++c) line += char(*c);
        if (line.find("off the 4-texel grid") != std::string::npos) lines.push_back(line);
    };
    LogAddSink(sink);
    struct Case {
        uint32_t slot, quality;
        bool painted;
        uint32_t x, y;  // a texel inside the part's first rectangle
    } cases[] = {
        {0, 0, false, 120, 60}, {0, 1, false, 60, 30}, {3, 0, true, 4, 4},
        {3, 1, true, 4, 2},     {5, 0, true, 12, 8},   {5, 1, false, 6, 4},
    };
    HGrTexture src = Dxt5(256, 128, [](uint32_t, uint32_t) { return kBase; });
    CpsTint tint(ConstTint{0.25f, 1.0f, 0.0f, 1.0f, 1.0f});
    for (const Case& c : cases) {
        for (int tinted = 0; tinted < 2; ++tinted) {
            SCOPED_TRACE(testing::Message() << "slot " << c.slot << " quality " << c.quality
                                            << (tinted ? " tinted" : " plain"));
            lines.clear();
            HGrTexture dst = Dxt5(256, 256, [](uint32_t, uint32_t) { return 0u; });
            if (tinted)
                ICps::BlitTintedInto(dst, src, 1, 0, 1, c.slot, c.quality, 0, &tint, nullptr);
            else
                ICps::BlitInto(dst, src, 1, 0, 1, c.slot, c.quality, 0);
            uint32_t w = 0;
            const std::vector<uint32_t> px = Pixels(dst, &w);
            if (c.painted) {
                EXPECT_NE(px[c.y * w + c.x], 0u);
                EXPECT_TRUE(lines.empty());
            } else {
                for (uint32_t p : px) ASSERT_EQ(p, 0u);
                EXPECT_EQ(lines.size(), 1u);
            }
        }
    }
    LogRemoveSink(sink);
}

TEST_F(CpsTextureTest, CompositeTexturesTakeTheBlitsSizeAndFormatHalvedAtHalfQuality) {
    struct Case {
        uint32_t blit, quality, w, h, format, half;
    } cases[] = {
        {0, 0, 512, 256, IMG_FORMAT_DXT1, 0},
        {0, 1, 256, 128, IMG_FORMAT_DXT1, CPS_TEX_HALF},
        {1, 0, 512, 512, IMG_FORMAT_DXT5, 0},
        {2, 0, 256, 128, IMG_FORMAT_DXT5, 0},
        {2, 1, 128, 64, IMG_FORMAT_DXT5, CPS_TEX_HALF},
    };
    for (const Case& c : cases) {
        HGrTexture t = Keep(CpsCreateCompositeTexture(c.blit, c.quality, CPS_TEX_LOCKABLE));
        CIGrTexture2dData* d = IGrTexture2dGet(t);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->m_size[0], c.w) << c.blit << "/" << c.quality;
        EXPECT_EQ(d->m_size[1], c.h) << c.blit << "/" << c.quality;
        EXPECT_EQ(d->m_format, c.format) << c.blit;
        EXPECT_EQ(d->m_levelCount, 1u) << c.blit;
        EXPECT_EQ(d->m_flags & CPS_TEX_HALF, c.half) << c.blit << "/" << c.quality;
        EXPECT_NE(d->m_flags & CPS_TEX_LOCKABLE, 0u);
    }
}

TEST_F(CpsTextureTest, ACapeWithATeamColourAndNoDescriptionIsTheShape0BaseTinted) {
    // Team colour 1 of rules.bin: brightness 0.25, otherwise neutral.
    Put(kCapeBase, "cape-base.dds");
    HGrTexture cape = Keep(CpsCreateCapeTexture(0));
    CpsPaintCapeTexture(cape, 0, nullptr, 1);
    uint32_t w = 0;
    std::vector<uint32_t> px = Pixels(cape, &w);
    ASSERT_EQ(w, 256u);
    for (uint32_t y = 0; y < 128; y += 9)
        for (uint32_t x = 0; x < 256; x += 7)
            ASSERT_TRUE(Near(px[y * w + x], kTinted, 6))
                << x << "," << y << std::hex << " " << px[y * w + x];
}

TEST_F(CpsTextureTest,
       TheEmblemSitsAtTwoThirdsLessItsHalfWidthAndAnIndexBeyondTheListShowsEmblem0) {
    // (2 x 256 / 3 rounded down to a multiple of 4) - 64 = 168 - 64 = 104; half quality 52.
    EXPECT_EQ(ICps::CapeEmblemX(0), 104u);
    EXPECT_EQ(ICps::CapeEmblemX(1), 52u);
    Put(kCapeBase, "cape-base.dds");
    Put(kCapeEmblem, "cape-emblem.dds");  // 64 x 64, opaque
    HGrTexture cape = Keep(CpsCreateCapeTexture(0));
    // Guild colour 0 of rules.bin is neutral; no pattern file, no trim.
    const CpsCapeEmblem e = {0, 0, 0, 0, 0, 200, 0};
    CpsPaintCapeTexture(cape, 0, &e, 0);
    uint32_t w = 0;
    std::vector<uint32_t> px = Pixels(cape, &w);
    struct Probe {
        uint32_t x, y, want;
    } probes[] = {{103, 10, kBase},       {104, 10, kEmblemColor}, {167, 63, kEmblemColor},
                  {168, 10, kBase},       {120, 64, kBase},        {0, 0, kBase},
                  {140, 0, kEmblemColor}, {255, 127, kBase}};
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(px[p.y * w + p.x], p.want, 6))
            << p.x << "," << p.y << std::hex << " " << px[p.y * w + p.x];
}

TEST_F(CpsTextureTest, TrimKindsOutsideOneToThirteenHaveNoTint) {
    EXPECT_EQ(ICps::CapeTrimTint(0), nullptr);
    EXPECT_EQ(ICps::CapeTrimTint(14), nullptr);
    EXPECT_EQ(ICps::CapeTrimTint(0xFFFFFFFFu), nullptr);
    const ConstTint* first = ICps::CapeTrimTint(1);
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->contrast, 0.6f);
    EXPECT_FLOAT_EQ(first->value, 1.0f);
    const ConstTint* last = ICps::CapeTrimTint(13);
    ASSERT_NE(last, nullptr);
    EXPECT_FLOAT_EQ(last->brightness, 0.9f);
    EXPECT_FLOAT_EQ(last->hue, 2.8f);
}

}  // namespace
