#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Time.h"
#include "Engine/graphics/FntRle.h"
#include "Engine/graphics/FntTestNibbles.h"
#include "Engine/graphics/GrFont.h"
#include "GrMemDisk.h"

namespace {

std::vector<std::u16string> g_fntFontLines;
void FntFontSink(uint32_t, const char16_t* text) { g_fntFontLines.emplace_back(text); }

struct LogCapture {
    LogCapture() {
        g_fntFontLines.clear();
        LogAddSink(&FntFontSink);
    }
    ~LogCapture() { LogRemoveSink(&FntFontSink); }
};

struct Expect {
    uint32_t code, top, width, height, sum;
};
const Expect kExpect[] = {
#include "Engine/graphics/FntBuiltInExpect.inc"
};

// The built-in range written by the font builder (its own encoder) decodes
// glyph for glyph to what the builder rasterised.
TEST(GrFontTest, BuiltInFontMatchesTheBuilder) {
    HGrFont font = GrFontCreateBuiltIn();
    uint32_t cell[2];
    GrFontGetSize(font, cell);
    EXPECT_EQ(cell[0], 18u);
    EXPECT_EQ(cell[1], 21u);
    const GrFontRange* r = GrFontGetRange(font, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->state, uint32_t(GR_FONT_RANGE_BUILT_IN));
    EXPECT_EQ(r->firstCode, 33u);
    EXPECT_EQ(r->endCode, 33u + std::size(kExpect));
    for (const Expect& e : kExpect) {
        SCOPED_TRACE(e.code);
        const GrFontRange* hit = nullptr;
        const FntGlyph* g = GrFontFindGlyph(font, e.code, &hit);
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(hit, r);
        FntRleReader rd;
        ASSERT_TRUE(
            FntRleOpen(&rd, r->data.Data() + g->dataOffset, r->data.Data() + r->data.Count()));
        EXPECT_EQ(rd.top, e.top);
        EXPECT_EQ(rd.width, e.width);
        EXPECT_EQ(rd.height, e.height);
        EXPECT_LE(rd.top + rd.height, 21u);
        EXPECT_LE(rd.width, 18u);
        uint32_t sum = 0;
        uint8_t v;
        uint32_t n;
        while (FntRleReadRun(&rd, &v, &n)) sum += v * n;
        EXPECT_FALSE(rd.failed);
        EXPECT_EQ(sum, e.sum);
    }
    EXPECT_EQ(GrFontFindGlyph(font, 32, nullptr), nullptr);  // space has no glyph
    EXPECT_EQ(GrFontFindGlyph(font, 32 + 1 + std::size(kExpect), nullptr), nullptr);
    EXPECT_EQ(GrFontFindGlyph(font, 20, nullptr), nullptr);

    // Mode 0 derives the outline and space widths; letters get measured
    // profiles, other glyphs the plain box.
    GrFontMetrics m;
    GrFontGetMetrics(font, &m);
    EXPECT_EQ(m.outlineWidth, 1u);    // (21 + 23) / 24
    EXPECT_EQ(m.spaceWidth, 6u);      // (21 + 3) / 4
    EXPECT_EQ(m.inkThreshold, 127u);  // (0 + 255) / 2
    EXPECT_EQ(GrFontFindGlyph(font, 'A', nullptr)->profileMeasured, 1u);
    EXPECT_EQ(GrFontFindGlyph(font, '!', nullptr)->profileMeasured, 0u);

    // The built-in range is never unloaded by the sweep.
    GrFontEndFrame();
    GrFontSweep();
    EXPECT_EQ(r->state, uint32_t(GR_FONT_RANGE_BUILT_IN));
    EXPECT_NE(GrFontFindGlyph(font, 'A', nullptr), nullptr);
    HandleClose(font);
}

// A font lives as long as any handle of it; duplicates share one font.
TEST(GrFontTest, CountHoldsEveryLiveFontOnce) {
    const uint32_t before = GrFontGetCount();
    const uint32_t cell[2] = {8, 16};
    HGrFont a = GrFontCreateBuiltIn();
    HGrFont b = GrFontCreate(0, cell);
    HGrFont c = HandleDuplicate(b);
    EXPECT_EQ(GrFontGetCount(), before + 2);
    HandleClose(b);
    EXPECT_EQ(GrFontGetCount(), before + 2);
    HandleClose(c);
    EXPECT_EQ(GrFontGetCount(), before + 1);
    HandleClose(a);
    EXPECT_EQ(GrFontGetCount(), before);
}

// A range whose file cannot be opened logs once and is never tried again;
// its codes have no glyph.
TEST(GrFontTest, MissingRangeFileFailsOnce) {
    const uint32_t cell[2] = {10, 12};
    HGrFont font = GrFontCreate(0, cell);
    GrFontAddRange(font, 0x100, 0x180, u"no/such/font.fnt");
    LogCapture log;
    EXPECT_EQ(GrFontFindGlyph(font, 0x120, nullptr), nullptr);
    EXPECT_EQ(GrFontFindGlyph(font, 0x121, nullptr), nullptr);
    ASSERT_EQ(g_fntFontLines.size(), 1u);
    EXPECT_EQ(g_fntFontLines[0], u"Failed to load font range 0x100 - 0x180");
    EXPECT_EQ(GrFontGetRange(font, 0)->state, uint32_t(GR_FONT_RANGE_FAILED));
    HandleClose(font);
}

// Damaged range data fails the range instead of stopping the program.
TEST(GrFontTest, DamagedRangeDataIsRefused) {
    FntTestNibbles two;  // two 1 x 1 images
    two.Put({0, 0, 0, 15, 0}).Align().Put({0, 0, 0, 0, 0}).Align();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint16_t first, end;
        bool ok;
    } cases[] = {
        {"two images for two codes", two.bytes, 65, 67, true},
        {"more images than codes", two.bytes, 65, 66, false},
        {"last image cut short", {two.bytes.begin(), two.bytes.end() - 1}, 65, 67, false},
        {"mode 2", {0x00, 0x20, 0x00}, 65, 67, false},  // nibbles 0, 0, 0, 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GrFontRange r;
        r.firstCode = c.first;
        r.endCode = c.end;
        r.data.Append(c.bytes.data(), uint32_t(c.bytes.size()));
        EXPECT_EQ(GrFontRangeDecode(&r, 0), c.ok);
        if (c.ok) {
            ASSERT_NE(FntHashFind(&r.glyphs, 66), nullptr);
            EXPECT_EQ(FntHashFind(&r.glyphs, 66)->dataOffset, 3u);
        } else {
            EXPECT_EQ(FntHashFind(&r.glyphs, 65), nullptr);
        }
    }
}

uint32_t g_now = 0;
uint32_t Now() { return g_now; }

struct GrFontFileTest : ::testing::Test {
    void SetUp() override {
        FileSetDiskProvider(&grtex_test::kReadOnlyDisk);
        TimeSetRealClock(&Now, nullptr);
        g_now = 1000;
        GrFontEndFrame();
    }
    void TearDown() override {
        FileSetDiskProvider(nullptr);
        TimeSetRealClock(nullptr, nullptr);
        grtex_test::g_files.clear();
    }
};

TEST_F(GrFontFileTest, LoadSweepAndReload) {
    FntTestNibbles s;  // codes 0x41 and 0x42: 1 x 1 images of 255 and 0
    s.Put({0, 0, 0, 15, 0}).Align().Put({0, 0, 0, 0, 0}).Align();
    grtex_test::g_files[u"/f/latin.fnt"].bytes = s.bytes;
    grtex_test::g_files[u"/f/cut.fnt"].bytes = {s.bytes.begin(), s.bytes.end() - 1};
    const uint32_t cell[2] = {8, 8};
    HGrFont font = GrFontCreate(0, cell);
    GrFontAddRange(font, 0x41, 0x50, u"/f/latin.fnt");
    GrFontAddRange(font, 0x100, 0x110, u"/f/cut.fnt");
    const GrFontRange* latin = GrFontGetRange(font, 0);
    EXPECT_EQ(latin->state, uint32_t(GR_FONT_RANGE_NOT_LOADED));

    LogCapture log;
    const GrFontRange* hit = nullptr;
    const FntGlyph* b = GrFontFindGlyph(font, 0x42, &hit);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(hit, latin);
    EXPECT_EQ(b->dataOffset, 3u);
    EXPECT_EQ(latin->state, uint32_t(GR_FONT_RANGE_LOADED));
    EXPECT_EQ(GrFontFindGlyph(font, 0x43, nullptr), nullptr);  // no record for it

    // The damaged file: one log line, no glyphs, never retried.
    EXPECT_EQ(GrFontFindGlyph(font, 0x101, nullptr), nullptr);
    EXPECT_EQ(GrFontFindGlyph(font, 0x100, nullptr), nullptr);
    EXPECT_EQ(GrFontGetRange(font, 1)->state, uint32_t(GR_FONT_RANGE_FAILED));
    ASSERT_EQ(g_fntFontLines.size(), 2u);  // the reader's line, then the range's
    EXPECT_EQ(g_fntFontLines[1], u"Failed to load font range 0x100 - 0x110");

    // Used at 1000: still loaded at 301000, unloaded after that, reloaded on use.
    g_now = 301000;
    GrFontEndFrame();
    GrFontSweep();
    EXPECT_EQ(latin->state, uint32_t(GR_FONT_RANGE_LOADED));
    g_now = 301001;
    GrFontEndFrame();
    GrFontSweep();
    EXPECT_EQ(latin->state, uint32_t(GR_FONT_RANGE_UNLOADED));
    EXPECT_EQ(latin->data.Count(), 0u);
    EXPECT_NE(GrFontFindGlyph(font, 0x41, nullptr), nullptr);
    EXPECT_EQ(latin->state, uint32_t(GR_FONT_RANGE_LOADED));
    EXPECT_EQ(latin->lastUse, 301001u);
    HandleClose(font);
}

// Fonts of mode 1 derive their thresholds from the histogram of their ranges.
TEST_F(GrFontFileTest, DerivedThresholds) {
    // 4 x 2 grey: 102 102 189 189 / 189 189 255 0.
    FntTestNibbles s;
    s.Put({0, 3, 1, 1, 1, 1, 7, 7, 7, 7, 15, 0, 0, 0}).Align();
    grtex_test::g_files[u"/f/a.fnt"].bytes = s.bytes;
    const uint32_t cell[2] = {8, 8};
    HGrFont font = GrFontCreate(1, cell);
    GrFontAddRange(font, 0x41, 0x42, u"/f/a.fnt");
    const FntGlyph* a = GrFontFindGlyph(font, 0x41, nullptr);
    ASSERT_NE(a, nullptr);
    GrFontMetrics m;
    GrFontGetMetrics(font, &m);
    // Threshold 2: 50th percentile of 1..254 ({102: 2, 189: 4}, target 3) is
    // 189, the mode of 189..254 is 189. Threshold 1: 90th percentile of
    // 1..188 (target 1) is 102. Threshold 3: 95th percentile of 190..255 is 255.
    EXPECT_EQ(m.thresholds[0], 0);
    EXPECT_EQ(m.thresholds[1], 102);
    EXPECT_EQ(m.thresholds[2], 189);
    EXPECT_EQ(m.thresholds[3], 255);
    EXPECT_EQ(m.inkThreshold, 51u);  // (0 + 102) / 2
    EXPECT_EQ(m.outlineWidth, 1u);   // (8 + 23) / 24
    EXPECT_EQ(m.spaceWidth, 2u);     // (8 + 3) / 4
    // 'A' is a letter: both rows lie in band 0 of the 8-row line box.
    EXPECT_EQ(a->profileMeasured, 1u);
    EXPECT_EQ(a->profileOffset[0], 0u);
    EXPECT_EQ(a->profileWidth[0], 4u);
    EXPECT_EQ(a->profileWidth[1], 0u);
    HandleClose(font);
}

}  // namespace
