// Text runs of the built-in font: widths worked by hand from the glyph sizes
// that the font builder recorded, and text models in the shared glyph pages
// (quad corners, page coordinates, coloured texels, page reuse).

#include <vector>

#include "Engine/graphics/FntGeo.h"
#include "Engine/graphics/FntRle.h"
#include "Engine/graphics/GrFont.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrModel.h"
#include "FntTestNibbles.h"
#include "GrTexFixture.h"

namespace {

using namespace grtex_test;

struct Expect {
    uint32_t code, top, width, height, sum;
};
const Expect kExpect[] = {
#include "Engine/graphics/FntBuiltInExpect.inc"
};

// Glyph width as the font builder rasterised it.
uint32_t W(char16_t code) {
    for (const Expect& e : kExpect)
        if (e.code == code) return e.width;
    ADD_FAILURE() << "no glyph " << uint32_t(code);
    return 0;
}

// Cell 18 x 21: outline (21 + 23) / 24 = 1 pixel, space (21 + 3) / 4 = 6.
constexpr uint32_t kCellHeight = 21;
constexpr uint32_t kSpace = 6;

class GrFontTextTest : public GrTexTest {
protected:
    void SetUp() override {
        GrTexTest::SetUp();
        GrMatInternInit();
        GrModelInit();
        m_font = GrFontCreateBuiltIn();
    }
    void TearDown() override {
        for (HGrModel m : m_models) HandleClose(m);
        m_models.clear();
        if (m_font) HandleClose(m_font);
        EXPECT_EQ(GrFontGetPageCount(), 0u);
        GrModelShutdown();
        GrMatInternShutdown();
        GrTexTest::TearDown();
    }
    HGrModel Build(const char16_t* text, uint32_t flags, const float clip[4] = nullptr,
                   uint32_t colour = 0xFF00FF00u) {
        static const float kOpen[4] = {0, 0, 1000, 1000};
        const float origin[2] = {10, 20};
        HGrModel m =
            GrFontBuildModel(m_font, text, uint32_t(std::char_traits<char16_t>::length(text)),
                             21.0f, origin, clip ? clip : kOpen, &colour, flags);
        if (m) m_models.push_back(m);
        return m;
    }
    // The glyph's pixels decoded with the RLE reader: {top, width, pixels}.
    struct Pixels {
        uint32_t top = 0, width = 0, height = 0;
        std::vector<uint8_t> v;
        uint8_t At(int64_t x, int64_t y) const {  // line-box coordinates
            if (x < 0 || x >= width || y < top || y >= top + height) return 0;
            return v[size_t((y - top) * width + x)];
        }
    };
    Pixels Decode(char16_t code) {
        const GrFontRange* r = nullptr;
        const FntGlyph* g = GrFontFindGlyph(m_font, code, &r);
        Pixels p;
        if (g == nullptr) return p;
        FntRleReader rd;
        EXPECT_TRUE(
            FntRleOpen(&rd, r->data.Data() + g->dataOffset, r->data.Data() + r->data.Count()));
        p.top = rd.top, p.width = rd.width, p.height = rd.height;
        uint8_t v;
        while (FntRleReadPixel(&rd, &v)) p.v.push_back(v);
        return p;
    }
    HGrFont m_font = 0;
    std::vector<HGrModel> m_models;
};

// ARGB 4444 texel of a band's page at (x, y).
uint16_t Texel(const GrModelPart& part, uint32_t x, uint32_t y) {
    auto* d = static_cast<CIGrTexture2dData*>(part.material->textureRefs[0]->Data());
    const uint8_t* p = d->m_levels[0] + 2 * (y * 256 + x);
    return uint16_t(p[0] | p[1] << 8);
}

const FntVertex* Quad(const GrModelPart& part) {
    return reinterpret_cast<const FntVertex*>(part.geoset->VertexData());
}

TEST_F(GrFontTextTest, MeasureAdvancesByTheGlyphBoxes) {
    const uint32_t w1 = W('1'), wu = W('_');
    struct Case {
        const char* what;
        std::u16string text;
        float maxWidth, size;
        uint32_t flags, count;
        float width;
    } cases[] = {
        {"two boxes side by side", u"11", 1000, 21, 0, 2, float(2 * w1)},
        {"a space between", u"1 1", 1000, 21, 0, 3, float(2 * w1 + kSpace)},
        {"a leading space", u" 1", 1000, 21, 0, 2, float(kSpace + w1)},
        {"wide run: one more pixel per box", u"11", 1000, 21, GR_FONT_RUN_WIDE, 2,
         float(2 * (w1 + 1))},
        {"marker takes no room", u"_1", 1000, 21, GR_FONT_RUN_MNEMONIC, 2, float(w1)},
        {"second underscore is drawn", u"__1", 1000, 21, GR_FONT_RUN_MNEMONIC, 3, float(wu + w1)},
        {"underscore without mnemonics", u"_1", 1000, 21, 0, 2, float(wu + w1)},
        {"codes without glyphs advance by the space", u"\x1F\x100", 1000, 21, 0, 2,
         float(2 * kSpace)},
        {"narrower than the first glyph", u"11", float(w1 - 1), 21, 0, 0, 0},
        {"exact fit", u"111", float(2 * w1), 21, 0, 2, float(2 * w1)},
        // floor(2 w1 - 0.6 + 0.5) = 2 w1 - 1 pixels hold one box; 2 w1 - 0.4 rounds to 2 w1.
        {"rounds down below half a pixel", u"111", float(2 * w1) - 0.6f, 21, 0, 1, float(w1)},
        {"rounds up from half a pixel", u"111", float(2 * w1) - 0.4f, 21, 0, 2, float(2 * w1)},
        // Two units per pixel: floor((21 x (4 w1 - 1) + 21) / 42) = 2 w1.
        {"double size", u"111", float(4 * w1 - 1), 42, 0, 2, float(4 * w1)},
        {"double size, one unit short of half a pixel", u"111", float(4 * w1 - 2), 42, 0, 1,
         float(2 * w1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t count = 99;
        float width = -1;
        GrFontMeasure(m_font, c.text.c_str(), uint32_t(c.text.size()), c.maxWidth, c.size, c.flags,
                      &count, &width);
        EXPECT_EQ(count, c.count);
        EXPECT_FLOAT_EQ(width, c.width);
    }
    // A zero ends the run before its length; either out pointer may be null.
    uint32_t count = 0;
    GrFontMeasure(m_font,
                  u"1\0"
                  u"1",
                  3, 1000, 21, 0, &count, nullptr);
    EXPECT_EQ(count, 1u);
    float width = 0;
    GrFontMeasure(m_font, u"1", 1, 1000, 21, 0, nullptr, &width);
    EXPECT_FLOAT_EQ(width, float(w1));
}

// A letter is placed by its ink profile: alone it takes its ink's right
// edge plus the outline pixel; a box after it starts there, past all of the
// letter's ink (not only the ink of its top quarter, line rows 0..5).
TEST_F(GrFontTextTest, MeasureLettersByTheirInk) {
    const Pixels a = Decode('A');
    ASSERT_FALSE(a.v.empty());
    uint32_t inkRight = 0, topRight = 0;
    for (uint32_t y = a.top; y < a.top + a.height; ++y)
        for (uint32_t x = 0; x < a.width; ++x)
            if (a.At(x, y) >= 127) {
                inkRight = std::max(inkRight, x + 1);
                if (4 * y / kCellHeight == 0) topRight = std::max(topRight, x + 1);
            }
    ASSERT_GT(topRight, 0u);
    float width = 0;
    GrFontMeasure(m_font, u"A", 1, 1000, 21, 0, nullptr, &width);
    EXPECT_FLOAT_EQ(width, float(1 + inkRight));
    GrFontMeasure(m_font, u"A1", 2, 1000, 21, 0, nullptr, &width);
    EXPECT_FLOAT_EQ(width, float(1 + inkRight + W('1')));
}

// Punctuation after a letter (the "Sort:" label, "name.", "Keeper's") is a box
// glyph: it starts past the letter's ink in every band, so the run is the
// letter's width (ink right edge + the outline pixel) plus the box's width.
// Measured by the top quarter alone, the colon after "t" and the full stop
// after "e" (whose top quarter holds no ink) were drawn over the letter.
TEST_F(GrFontTextTest, PunctuationAfterALetterStartsPastItsInk) {
    for (const char16_t letter : {u't', u'e', u'n', u'A'}) {
        const Pixels p = Decode(letter);
        ASSERT_FALSE(p.v.empty());
        uint32_t inkRight = 0;
        for (uint32_t y = p.top; y < p.top + p.height; ++y)
            for (uint32_t x = 0; x < p.width; ++x)
                if (p.At(x, y) >= 127) inkRight = std::max(inkRight, x + 1);
        for (const char16_t box : {u':', u'.', u'\'', u','}) {
            const char16_t text[2] = {letter, box};
            float width = 0;
            GrFontMeasure(m_font, text, 2, 1000, 21, 0, nullptr, &width);
            EXPECT_FLOAT_EQ(width, float(1 + inkRight + W(box))) << char(letter) << char(box);
        }
    }
    // The space after a full stop keeps its whole width ("a new name. Renames"
    // read "a new nameRenames" while the box after "e" brought the pen back).
    const Pixels e = Decode('e');
    uint32_t eRight = 0;
    for (uint32_t y = e.top; y < e.top + e.height; ++y)
        for (uint32_t x = 0; x < e.width; ++x)
            if (e.At(x, y) >= 127) eRight = std::max(eRight, x + 1);
    float spaced = 0;
    GrFontMeasure(m_font, u"e. ", 3, 1000, 21, 0, nullptr, &spaced);
    EXPECT_FLOAT_EQ(spaced, float(1 + eRight + W('.') + kSpace));
    // The whole label fits the width it measures.
    uint32_t count = 0;
    float width = 0;
    GrFontMeasure(m_font, u"Sort:", 5, 1000, 21, 0, nullptr, &width);
    GrFontMeasure(m_font, u"Sort:", 5, width, 21, 0, &count, nullptr);
    EXPECT_EQ(count, 5u);
}

// The run reaches as far as its furthest glyph, so a label measured for its
// text holds the whole text at that width.
TEST_F(GrFontTextTest, ARunReachesAsFarAsItsFurthestGlyph) {
    for (const std::u16string text : {u"Sort:", u"New name:", u"a name. B", u"left: 2"}) {
        const uint32_t n = uint32_t(text.size());
        float width = 0, prefix = 0, widest = 0;
        uint32_t count = 0;
        for (uint32_t k = 1; k <= n; ++k) {
            GrFontMeasure(m_font, text.data(), k, 1000, 21, 0, nullptr, &prefix);
            widest = std::max(widest, prefix);
        }
        GrFontMeasure(m_font, text.data(), n, 1000, 21, 0, nullptr, &width);
        EXPECT_EQ(width, widest) << std::string(text.begin(), text.end());
        GrFontMeasure(m_font, text.data(), n, width, 21, 0, &count, nullptr);
        EXPECT_EQ(count, n) << std::string(text.begin(), text.end());
    }
}

// One band: the quad's corners, its page coordinates with the half-texel
// inset, and every texel against the glyph's own pixels. Green with the
// thresholds {0, 255, 255, 255}: no coverage is transparent green (0x00F0);
// full coverage is opaque "bright" green, each channel (5 c + the largest
// other) / 3: red and blue 255 / 3 = 85 (nibble 5), green 255 (0xF5F5).
TEST_F(GrFontTextTest, OneBandModel) {
    const Pixels one = Decode('1');
    const uint32_t w1 = one.width;
    struct Case {
        const char* what;
        float clipMinX;
        int32_t left;  // first source column of the band
    } cases[] = {
        {"unclipped: the padding column first", 0, -1},
        // x0 = floor((14 - 10) x 9 / 9) = 4; the band starts one column before.
        {"clipped on the left", 14, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float clip[4] = {c.clipMinX, 0, 1000, 1000};
        HGrModel h = Build(u"1", 0, clip);
        ASSERT_NE(h, nullptr);
        GrModel* m = GrModelResolve(h);
        EXPECT_EQ(m->layer, 6u);
        ASSERT_EQ(m->parts.Count(), 1u);
        const GrModelPart& p = m->parts[0];
        EXPECT_EQ(p.geoset->Fvf(), uint32_t(GR_FVF_POSITION | GR_FVF_TEX0));
        ASSERT_EQ(p.geoset->vertexCount, 4u);
        ASSERT_EQ(p.geoset->indices.Count(), 6u);
        const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
        for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(p.geoset->indices[i], quad[i]);
        // Band columns left .. w1 (one past the last ink column), rows kept
        // down to the glyph's last row (top + height - 1 = 15) rounded up to
        // 4: 16. One font pixel is one unit; the pen starts at max(10, clip).
        const uint32_t cols = uint32_t(int32_t(w1) + 1 - c.left);
        const uint32_t rows = (one.top + one.height + 3) / 4 * 4;
        ASSERT_EQ(rows, 16u);
        const float x0 = std::max(10.0f, c.clipMinX), x1 = x0 + float(cols - 1);
        const float top = 20.0f + 21.0f, bottom = top - float(rows);
        const float u0 = 1 / 512.0f, u1 = float(cols) / 256 - 1 / 512.0f;
        const float v0 = 1 / 512.0f, v1 = float(rows) / 256 + 1 / 512.0f;
        const FntVertex want[4] = {{x0, top, 0, u0, v0},
                                   {x1, top, 0, u1, v0},
                                   {x0, bottom, 0, u0, v1},
                                   {x1, bottom, 0, u1, v1}};
        const FntVertex* v = Quad(p);
        for (uint32_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_FLOAT_EQ(v[i].x, want[i].x);
            EXPECT_FLOAT_EQ(v[i].y, want[i].y);
            EXPECT_FLOAT_EQ(v[i].z, want[i].z);
            EXPECT_FLOAT_EQ(v[i].u, want[i].u);
            EXPECT_FLOAT_EQ(v[i].v, want[i].v);
        }
        for (uint32_t y = 0; y < rows; ++y)
            for (uint32_t x = 0; x < cols; ++x) {
                const uint8_t cov = one.At(int64_t(x) + c.left, y);
                if (cov != 0 && cov != 255) continue;
                EXPECT_EQ(Texel(p, x, y), cov ? 0xF5F5 : 0x00F0) << x << ", " << y;
            }
        HandleClose(h);
        m_models.clear();
    }
    EXPECT_EQ(GrFontGetPageCount(), 1u);
}

// Lines of the run flags, in line-box rows: the bottom row (20) for the
// underline and the mnemonic, the middle row (21 / 2 = 10) for the strike.
TEST_F(GrFontTextTest, RunLines) {
    const uint32_t w1 = W('1');
    struct Case {
        const char* what;
        std::u16string text;
        uint32_t flags, row, from, to;  // band columns: source column + 1
    } cases[] = {
        {"underline the whole band", u"1", GR_FONT_RUN_UNDERLINE, 20, 0, w1 + 2},
        {"mnemonic under its glyph", u"_1", GR_FONT_RUN_MNEMONIC, 20, 1, w1 + 1},
        {"strike through the middle", u"1", GR_FONT_RUN_STRIKE, 10, 0, w1 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HGrModel h = Build(c.text.c_str(), c.flags);
        ASSERT_NE(h, nullptr);
        const GrModelPart& p = GrModelResolve(h)->parts[0];
        for (uint32_t x = 0; x < w1 + 2; ++x) {
            const bool lit = x >= c.from && x < c.to;
            EXPECT_EQ(Texel(p, x, c.row) >> 12, lit ? 15 : 0) << x;
        }
        HandleClose(h);
        m_models.clear();
    }
}

// Seventeen 16-pixel boxes make 272 pixels: a 256-texel band (columns -1 ..
// 254) and a second from column 254 to 272 (19 texels); both are placed at
// the full band height of 32 rows.
TEST_F(GrFontTextTest, LongRunTakesTwoBands) {
    ASSERT_EQ(W('%'), 16u);
    HGrModel h = Build(u"%%%%%%%%%%%%%%%%%", 0);
    ASSERT_NE(h, nullptr);
    GrModel* m = GrModelResolve(h);
    ASSERT_EQ(m->parts.Count(), 2u);
    const FntVertex* a = Quad(m->parts[0]);
    const FntVertex* b = Quad(m->parts[1]);
    EXPECT_FLOAT_EQ(a[0].x, 10);
    EXPECT_FLOAT_EQ(a[1].x, 10 + 255);
    EXPECT_FLOAT_EQ(b[0].x, 10 + 255);
    EXPECT_FLOAT_EQ(b[1].x, 10 + 255 + 18);
    EXPECT_FLOAT_EQ(b[2].y, 20);  // not trimmed
    EXPECT_FLOAT_EQ(b[0].y, 41);
    // The first band fills the page's top row; the second starts the next.
    EXPECT_FLOAT_EQ(a[1].u, 1.0f - 1 / 512.0f);
    EXPECT_FLOAT_EQ(b[0].u, 1 / 512.0f);
    EXPECT_FLOAT_EQ(b[1].u, 19 / 256.0f - 1 / 512.0f);
    EXPECT_FLOAT_EQ(b[0].v, 32 / 256.0f + 1 / 512.0f);
    EXPECT_FLOAT_EQ(b[3].v, (32 + 21) / 256.0f + 1 / 512.0f);
    EXPECT_EQ(GrFontGetPageCount(), 1u);
}

TEST_F(GrFontTextTest, NothingVisibleBuildsNoModel) {
    const float clip[4] = {0, 0, 5, 5};
    EXPECT_EQ(Build(u"1", 0, clip), nullptr);
    EXPECT_EQ(Build(u"", 0), nullptr);
    EXPECT_EQ(GrFontGetPageCount(), 0u);
}

// Pages are shared: a second text goes beside the first, a closed model's
// rectangle is reused, a new page comes only when none has room, and a
// model may outlive the fonts and the cache.
TEST_F(GrFontTextTest, GlyphPagesAreSharedAndReused) {
    auto firstU = [](HGrModel h) { return Quad(GrModelResolve(h)->parts[0])[0].u; };
    HGrModel a = Build(u"1", 0);
    HGrModel b = Build(u"1", 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const uint32_t cols = W('1') + 2;
    EXPECT_FLOAT_EQ(firstU(a), 1 / 512.0f);
    EXPECT_FLOAT_EQ(firstU(b), float(cols) / 256 + 1 / 512.0f);
    for (HGrModel h : m_models) HandleClose(h);
    m_models.clear();
    HGrModel c = Build(u"1", 0);
    EXPECT_FLOAT_EQ(firstU(c), 1 / 512.0f);
    EXPECT_EQ(GrFontGetPageCount(), 1u);
    HandleClose(c);
    m_models.clear();

    // Each long run takes a 256 x 32 row and 19 x 32 of a shared row: seven
    // fill the eight rows of a page, the eighth needs a second page.
    const char16_t* kLong = u"%%%%%%%%%%%%%%%%%";
    for (int i = 0; i < 7; ++i) ASSERT_NE(Build(kLong, 0), nullptr);
    EXPECT_EQ(GrFontGetPageCount(), 1u);
    ASSERT_NE(Build(kLong, 0), nullptr);
    EXPECT_EQ(GrFontGetPageCount(), 2u);
    GrModel* last = GrModelResolve(m_models.back());
    EXPECT_NE(last->parts[0].material->textureRefs[0]->Data(),
              GrModelResolve(m_models[0])->parts[0].material->textureRefs[0]->Data());
    // Its short band still found room on the first page.
    EXPECT_EQ(last->parts[1].material->textureRefs[0]->Data(),
              GrModelResolve(m_models[0])->parts[0].material->textureRefs[0]->Data());

    // The last font takes the pages; the models keep drawing from theirs.
    HandleClose(m_font);
    m_font = 0;
    EXPECT_EQ(GrFontGetPageCount(), 0u);
    EXPECT_EQ(Texel(last->parts[0], 0, 0) >> 12, 0);
    EXPECT_GT(GrTextureLiveCount(), 0u);
}

// A font that derives everything and has no glyphs: characters advance by
// the space width (8 + 3) / 4 = 2 from the first use, and a run of them
// builds a model of one blank band.
TEST_F(GrFontTextTest, FontWithoutGlyphs) {
    const uint32_t cell[2] = {8, 8};
    HGrFont font = GrFontCreate(1, cell);
    float width = 0;
    GrFontMeasure(font, u" A", 2, 1000, 8, 0, nullptr, &width);
    EXPECT_FLOAT_EQ(width, 4);
    const float origin[2] = {0, 0}, clip[4] = {0, 0, 100, 100};
    const uint32_t colour = 0xFFFFFFFFu;
    HGrModel m = GrFontBuildModel(font, u"AB", 2, 8, origin, clip, &colour, 0);
    ASSERT_NE(m, nullptr);
    m_models.push_back(m);
    const FntVertex* v = Quad(GrModelResolve(m)->parts[0]);
    EXPECT_FLOAT_EQ(v[1].x - v[0].x, 5);  // columns -1 .. 4: six texels, five units
    HandleClose(font);
}

// The device's end of frame stamps the font clock: a range used at one
// frame is unloaded by a sweep once a frame more than 300000 ms later ended.
TEST_F(GrFontTextTest, DeviceFrameEndDrivesTheFontClock) {
    FntTestNibbles s;  // one 1 x 1 image of 255 for code 0x41
    s.Put({0, 0, 0, 15, 0}).Align();
    g_files[u"/f/a.fnt"].bytes = s.bytes;
    const uint32_t cell[2] = {8, 8};
    HGrFont font = GrFontCreate(0, cell);
    GrFontAddRange(font, 0x41, 0x42, u"/f/a.fnt");
    HGrDevice d = Create();
    ASSERT_NE(d, nullptr);
    GrDevEndFrame(d);
    ASSERT_NE(GrFontFindGlyph(font, 0x41, nullptr), nullptr);
    GrTestClockMs() += 300001;
    GrFontSweep();  // the clock has not moved yet
    EXPECT_EQ(GrFontGetRange(font, 0)->state, uint32_t(GR_FONT_RANGE_LOADED));
    GrDevEndFrame(d);
    GrFontSweep();
    EXPECT_EQ(GrFontGetRange(font, 0)->state, uint32_t(GR_FONT_RANGE_UNLOADED));
    HandleClose(font);
}

}  // namespace
