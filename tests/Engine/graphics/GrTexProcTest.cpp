// Texture processes: colour adjustment, copies, level removal and alpha
// unpacking; running at once or queued in issue order within the per-frame
// work budget; copy on write of shared lockable textures.

#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrTexProc.h"
#include "Engine/graphics/Img/ImgBlt.h"
#include "Engine/graphics/Img/ImgDds.h"
#include "GrTexFixture.h"

namespace {

using namespace grtex_test;

class GrTexProcTest : public GrTexTest {
protected:
    void TearDown() override {
        GrTextureSetThrottle(1);
        GrTexTest::TearDown();
    }
    // A w x h ARGB 8888 texture of one colour, all levels the same colour.
    HGrTexture Solid(uint32_t w, uint32_t h, uint32_t argb, uint32_t flags = GR_TEX_LOCKABLE) {
        std::vector<uint32_t> px(w * h, argb);
        uint8_t* table[2] = {reinterpret_cast<uint8_t*>(px.data()), nullptr};
        const uint32_t size[2] = {w, h};
        return Keep(GrTextureCreate(table, IMG_FORMAT_ARGB8888, size, 1, flags));
    }
    // Level `level` of a texture read back as ARGB 8888 (w x h of that level).
    static std::vector<uint32_t> Pixels(HGrTexture t, uint32_t level) {
        Desc d = Describe(t);
        uint32_t w = ImgCalcLevelSide(d.w, level), h = ImgCalcLevelSide(d.h, level);
        std::vector<uint32_t> out(w * h, 0xDEADBEEFu);
        DdiTextureBlt(GrTextureGetId(t), out.data(), IMG_FORMAT_ARGB8888, w * 4, level);
        return out;
    }
    static uint32_t Texel(HGrTexture t, uint32_t x, uint32_t y, uint32_t level = 0) {
        Desc d = Describe(t);
        return Pixels(t, level)[y * ImgCalcLevelSide(d.w, level) + x];
    }
    // Spends the whole work budget on colour adjustments of a scratch texture.
    void ExhaustBudget() {
        HGrTexture scratch = Solid(4, 4, 0xFF000000u);
        while (GrTextureGetWork() < GR_TEX_WORK_BUDGET)
            GrTextureAdjustColor(scratch, 0, 1, 0, 1, 1);
    }
};

// A DDS file of a one-level ARGB 8888 image of one colour.
std::vector<uint8_t> ArgbFile(uint32_t w, uint32_t h, uint32_t argb) {
    ImgSize s{w, h};
    ImgImage* img = ImgImageAlloc(IMG_FORMAT_ARGB8888, &s, 1, nullptr);
    for (uint32_t i = 0; i < w * h; ++i) ByteStore32(img[0] + 4 * i, argb);
    Array<uint8_t> out;
    EXPECT_EQ(ImgDdsWrite(img, nullptr, IMG_FORMAT_ARGB8888, &s, 1, &out), 1u);
    MemFree(img);
    return std::vector<uint8_t>(out.Data(), out.Data() + out.Count());
}

// Brightness b with contrast 1 adds (2b + 1 - 1) x 128 = 256 b to each of
// red, green and blue; alpha stays.
TEST_F(GrTexProcTest, AdjustmentWaitsForTheFileAndRunsOnDelivery) {
    g_files[u"a.dds"].bytes = ArgbFile(8, 8, 0xFF102030u);
    g_ready = false;
    HGrTexture t = Keep(GrTextureCreateFromFile(u"a.dds", GR_TEX_LOCKABLE | GR_TEX_SINGLE_LEVEL));
    GrTextureAdjustColor(t, 0.25f, 1.0f, 0, 1, 1);
    EXPECT_EQ(GrTextureIsReady(GrTextureGetRef(t)), 0u);
    EXPECT_EQ(GrTextureGetWork(), 0u);
    g_ready = true;
    // Describing finishes the read; delivery runs the queued adjustment.
    EXPECT_EQ(Texel(t, 3, 5), 0xFF506070u);
    EXPECT_EQ(GrTextureIsReady(GrTextureGetRef(t)), 1u);
    EXPECT_EQ(GrTextureGetWork(), 1u);
}

TEST_F(GrTexProcTest, AdjustingADuplicateCopiesOnWrite) {
    HGrTexture a = Solid(4, 4, 0xFF102030u);
    HGrTexture b = Keep(GrTextureDuplicate(a));
    uint32_t copies = GrTextureGetCopyCount();
    GrTextureAdjustColor(b, 0.25f, 1.0f, 0, 1, 1);
    EXPECT_EQ(GrTextureGetCopyCount(), copies + 1);
    EXPECT_EQ(Texel(a, 1, 1), 0xFF102030u);
    EXPECT_EQ(Texel(b, 1, 1), 0xFF506070u);
}

// Contrast 2, brightness 0: c becomes 2c + (0 + 1 - 2) x 128 = 2c - 128,
// clamped to 0..255.
TEST_F(GrTexProcTest, ContrastScalesAboutMidGrey) {
    HGrTexture t = Solid(4, 4, 0x80C04020u);
    GrTextureAdjustColor(t, 0, 2.0f, 0, 1, 1);
    EXPECT_EQ(Texel(t, 2, 2), 0x80FF0000u);  // 2*0xC0-128 = 256 -> 255; 2*0x40-128 = 0
}

TEST_F(GrTexProcTest, QueuedAdjustmentsAndCopyRunInIssueOrder) {
    HGrTexture src = Solid(8, 8, 0xFF101010u);
    HGrTexture dst = Solid(8, 8, 0xFF000000u);
    ExhaustBudget();
    // Each adjustment adds 256 x 0.125 = 32 to every channel.
    GrTextureAdjustColor(src, 0.125f, 1, 0, 1, 1);
    GrTextureAdjustColor(src, 0.125f, 1, 0, 1, 1);
    const uint32_t at[2] = {0, 0};
    GrTextureCopy(dst, src, at, 0);
    EXPECT_EQ(GrTextureIsReady(GrTextureGetRef(src)), 0u);
    EXPECT_EQ(GrTextureIsReady(GrTextureGetRef(dst)), 0u);
    GrTextureResetWork();
    GrTextureEndFrame();
    EXPECT_EQ(GrTextureGetWork(), 2u);
    EXPECT_EQ(GrTextureIsReady(GrTextureGetRef(dst)), 1u);
    EXPECT_EQ(Texel(src, 4, 4), 0xFF505050u);
    EXPECT_EQ(Texel(dst, 4, 4), 0xFF505050u);  // the copy saw both adjustments
}

// The device's end of frame resets the budget and runs the waiting processes.
TEST_F(GrTexProcTest, TheDevicesEndOfFrameRunsWaitingProcesses) {
    HGrDevice device = Create();
    ASSERT_NE(device, nullptr);
    HGrTexture t = Solid(4, 4, 0xFF000000u);
    ExhaustBudget();
    GrTextureAdjustColor(t, 0.125f, 1, 0, 1, 1);  // +32 per channel, queued
    EXPECT_EQ(GrTextureIsReady(GrTextureGetRef(t)), 0u);
    GrDevEndFrame(device);
    EXPECT_EQ(GrTextureIsReady(GrTextureGetRef(t)), 1u);
    EXPECT_EQ(Texel(t, 1, 1), 0xFF202020u);
}

TEST_F(GrTexProcTest, BudgetOfSixtyUnitsUnlessThrottlingIsOff) {
    // 70 adjustments of +1 (brightness 1/256): 60 run now, 10 wait a frame.
    HGrTexture t = Solid(4, 4, 0xFF000000u);
    for (int i = 0; i < 70; ++i) GrTextureAdjustColor(t, 1.0f / 256, 1, 0, 1, 1);
    EXPECT_EQ(GrTextureGetWork(), 60u);
    GrTextureResetWork();
    GrTextureEndFrame();
    EXPECT_EQ(Texel(t, 0, 0), 0xFF464646u);  // 70
    EXPECT_EQ(GrTextureGetWork(), 10u);

    GrTextureSetThrottle(0);
    HGrTexture u = Solid(4, 4, 0xFF000000u);
    for (int i = 0; i < 70; ++i) GrTextureAdjustColor(u, 1.0f / 256, 1, 0, 1, 1);
    EXPECT_EQ(GrTextureIsReady(GrTextureGetRef(u)), 1u);
    EXPECT_EQ(GrTextureGetWork(), 80u);
    GrTextureSetThrottle(1);
    for (int i = 0; i < 2; ++i) GrTextureAdjustColor(u, 1.0f / 256, 1, 0, 1, 1);
    EXPECT_EQ(GrTextureIsReady(GrTextureGetRef(u)), 0u);  // over budget again: queued
}

TEST_F(GrTexProcTest, BlendedCopiesCostByTheSourceSize) {
    // Unit cost: 1 for a blended copy from at most 64 x 64, 10 from larger
    // sources, 0 without blending; level removal is free.
    HGrTexture dst = Solid(256, 256, 0xFF000000u);
    struct Case {
        uint32_t side, flags, units;
    } cases[] = {{64, IMG_BLT_BLEND, 1}, {128, IMG_BLT_BLEND, 10}, {128, 0, 0}};
    for (const Case& c : cases) {
        HGrTexture src = Solid(c.side, c.side, 0xFF808080u);
        uint32_t before = GrTextureGetWork();
        const uint32_t at[2] = {0, 0};
        GrTextureCopy(dst, src, at, c.flags);
        EXPECT_EQ(GrTextureGetWork() - before, c.units) << c.side << " " << c.flags;
    }
    uint32_t before = GrTextureGetWork();
    GrTextureRemoveLevel(dst, 1);
    EXPECT_EQ(GrTextureGetWork(), before);
}

TEST_F(GrTexProcTest, CopyChangesOnlyTheRectangleInEveryLevel) {
    HGrTexture dst = Solid(256, 256, 0xFF000000u);
    HGrTexture src = Solid(64, 64, 0xFFFFFFFFu);
    Describe(dst);  // devices hold it: later changes are rectangles
    const uint32_t at[2] = {32, 32};
    GrTextureCopy(dst, src, at, 0);
    const uint32_t* r = IGrTexture2dGet(dst)->m_rect;
    EXPECT_EQ(std::vector<uint32_t>(r, r + 4), (std::vector<uint32_t>{32, 32, 96, 96}));
    for (uint32_t level = 0; level < 3; ++level) {
        const uint32_t side = 256 >> level, lo = 32 >> level, hi = 96 >> level;
        std::vector<uint32_t> px = Pixels(dst, level);
        uint32_t wrong = 0;
        for (uint32_t y = 0; y < side; ++y)
            for (uint32_t x = 0; x < side; ++x) {
                bool inside = x >= lo && x < hi && y >= lo && y < hi;
                wrong += px[y * side + x] != (inside ? 0xFFFFFFFFu : 0xFF000000u);
            }
        EXPECT_EQ(wrong, 0u) << "level " << level;
    }
}

TEST_F(GrTexProcTest, CopyFailuresLogAndChangeNothing) {
    HGrTexture dst = Solid(16, 16, 0xFF000000u);
    HGrTexture src = Solid(8, 8, 0xFFFFFFFFu);  // four levels
    struct Case {
        uint32_t at[2];
        uint32_t rect[4];
        uint32_t level;
        const char16_t* line;
    } cases[] = {
        {{0, 0}, {0, 0, 8, 8}, 4, u"ProcessBlt(): Level offset beyond available level data\n"},
        {{16, 0}, {0, 0, 8, 8}, 0, u"ProcessBlt(): Rectangle entirely outside bounds\n"},
        {{0, 0}, {8, 0, 16, 8}, 0, u"ProcessBlt(): Rectangle entirely outside bounds\n"},
    };
    for (const Case& c : cases) {
        g_log.clear();
        GrTextureCopyRect(dst, src, c.at, c.rect, c.level, 0);
        ASSERT_EQ(g_log.size(), 1u);
        EXPECT_EQ(g_log[0], c.line);
        EXPECT_EQ(Texel(dst, 0, 0), 0xFF000000u);
    }
}

TEST_F(GrTexProcTest, RemovingALevelHalvesTheTexture) {
    // Two given levels of different colours; removing level 0 leaves the 4 x 4 one.
    std::vector<uint32_t> px(64 + 16, 0xFF0000FFu);
    for (uint32_t i = 64; i < 80; ++i) px[i] = 0xFF00FF00u;
    uint8_t* table[3] = {reinterpret_cast<uint8_t*>(px.data()),
                         reinterpret_cast<uint8_t*>(px.data() + 64), nullptr};
    const uint32_t size[2] = {8, 8};
    HGrTexture t = Keep(
        GrTextureCreate(table, IMG_FORMAT_ARGB8888, size, 2, GR_TEX_LOCKABLE | GR_TEX_LEVEL_COUNT));
    GrTextureRemoveLevel(t, 1);
    Desc d = Describe(t);
    EXPECT_EQ(d.w, 4u);
    EXPECT_EQ(d.h, 4u);
    EXPECT_EQ(d.levels, 1u);
    EXPECT_EQ(Texel(t, 3, 3), 0xFF00FF00u);

    // Nothing below: a one-level texture, a 4 x 4 DXT1 texture (one block).
    g_log.clear();
    GrTextureRemoveLevel(t, 1);
    uint8_t block[8] = {0, 0xF8, 0, 0, 0, 0, 0, 0};
    uint8_t block1[8] = {0, 0xF8, 0, 0, 0, 0, 0, 0};
    uint8_t* dxt[3] = {block, block1, nullptr};
    const uint32_t four[2] = {4, 4};
    HGrTexture d4 = Keep(GrTextureCreate(dxt, IMG_FORMAT_DXT1, four, 1, GR_TEX_LOCKABLE));
    EXPECT_EQ(Describe(d4).levels, 3u);
    GrTextureRemoveLevel(d4, 1);
    EXPECT_EQ(Describe(d4).levels, 3u);
    ASSERT_EQ(g_log.size(), 2u);
    for (const auto& line : g_log)
        EXPECT_EQ(line, u"ProcessRemoveLevel(): Attempted to remove last level\n");
}

TEST_F(GrTexProcTest, UnpackingStretchesOneHalfOfTheAlphaRange) {
    // Lower half: a < 128 -> 2a, else 255. Upper half: a < 128 -> 0, else 2(a - 128).
    struct Case {
        uint32_t upper, alpha, expected;
    } cases[] = {{0, 100, 200}, {0, 200, 255}, {1, 100, 0}, {1, 200, 144}};
    for (const Case& c : cases) {
        HGrTexture t = Solid(4, 4, (c.alpha << 24) | 0x123456u);
        GrTextureUnpackAlpha(t, c.upper);
        EXPECT_EQ(Texel(t, 1, 2), (c.expected << 24) | 0x123456u) << c.upper << " " << c.alpha;
    }
}

TEST_F(GrTexProcTest, ClosingTheLastHandleDropsItsWaitingProcesses) {
    g_files[u"b.dds"].bytes = ArgbFile(8, 8, 0xFF000000u);
    g_ready = false;
    HGrTexture t = GrTextureCreateFromFile(u"b.dds", GR_TEX_LOCKABLE);
    GrTextureAdjustColor(t, 0.5f, 1, 0, 1, 1);
    GrTextureUnpackAlpha(t, 0);
    HandleClose(t);
    EXPECT_EQ(GrTextureLiveCount(), 0u);  // nothing holds it any longer
    GrTextureEndFrame();
}

}  // namespace

namespace {

// A colour-only blend into an ARGB 8888 texture has no blitter (only the
// DXT formats take one): the copy is refused with a log line and the texture
// stays as it was, where it used to end the program.
TEST_F(GrTexProcTest, ACopyWithoutAConversionIsRefusedNotFatal) {
    HGrTexture dst = Solid(4, 4, 0xFF000000u);
    HGrTexture src = Solid(4, 4, 0x80FFFFFFu);
    EXPECT_FALSE(ImgBltCanConvert(IMG_FORMAT_ARGB8888, IMG_FORMAT_ARGB8888,
                                  IMG_BLT_BLEND | IMG_BLT_COLOR_ONLY, true));
    EXPECT_TRUE(ImgBltCanConvert(IMG_FORMAT_ARGB8888, IMG_FORMAT_ARGB8888, IMG_BLT_BLEND, true));
    EXPECT_TRUE(ImgBltCanConvert(IMG_FORMAT_DXT1, IMG_FORMAT_ARGB8888,
                                 IMG_BLT_BLEND | IMG_BLT_COLOR_ONLY, true));
    g_log.clear();
    const uint32_t origin[2] = {0, 0};
    GrTextureCopy(dst, src, origin, IMG_BLT_BLEND | IMG_BLT_COLOR_ONLY);
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_EQ(g_log[0], u"ProcessBlt(): no conversion from format 0 to 0 (flags 0x3)\n");
    EXPECT_EQ(Texel(dst, 0, 0), 0xFF000000u);
}

}  // namespace
