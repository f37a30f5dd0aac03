// Frame text: line breaking, line pitch and alignment, effect precedence,
// styles, and text added to content layers. The test font (FrFontFake.h)
// makes n letters 8 n - 1 units and n wide characters 14 n units wide at
// the line height of 16 used here, a space 4, so every expectation is
// worked out by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/frame/FrCache.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFont.h"
#include "Engine/frame/FrFrameParts.h"
#include "Engine/frame/FrModel.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/TextApi.h"
#include "Engine/frame/TextCache.h"
#include "Base/rtl/Prop.h"
#include "../graphics/GrMemDisk.h"
#include "FrFontFake.h"
#include "FrRecDevice.h"
#include "FrTestUtil.h"
#include "TextTestUtil.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

class TextTest : public FrameTest {
protected:
    void SetUp() override {
        FakeFontInstall();
        FrameTest::SetUp();
        m_device.Start();  // after the root: no cursor images
        const char16_t* names[] = {u"Font.fnt"};
        const uint32_t ranges[][2] = {{32, 0xFFFF}};
        const uint32_t cell[2] = {8, 16};
        FrFontDefine(0, 0, 0, 0, cell, 1, names, ranges);
        FrTextDefineStyle(0, 0, 0, &kWhite, u"Plain");
    }
    void TearDown() override {
        FrameTest::TearDown();
        FrContentShutdown();
        FrModelFlushTextures();
        FrTextShutdown();
        FrFontShutdown();
        EXPECT_EQ(FakeLive(), 0) << "graphics handles left";
        EXPECT_EQ(GrFontGetCount(), 0u) << "fonts left";
        EXPECT_EQ(FakeCacheRefs(), 0u);
        m_device.Stop();
    }
    // The default device the cache's viewports go to.
    FrRecDevice m_device;

    struct Laid {
        std::vector<std::u16string> lines;  // drawn characters of each line
        std::vector<std::vector<float>> boxes;
        uint32_t consumed = 0;
        float bounds[4] = {};
        uint32_t count = 0;
    };
    static Laid Layout(const char16_t* text, const float rect[4], uint32_t flags = 0,
                       float* continuation = nullptr) {
        Laid out;
        Array<FrTextLine> lines;
        FrTextRecord rec{FR_TEXT_REC_BOUNDS | FR_TEXT_REC_CONSUMED | FR_TEXT_REC_LINES, out.bounds,
                         &out.consumed, &lines, continuation};
        if (continuation) rec.flags |= FR_TEXT_REC_CONTINUATION;
        out.count = FrTextLayout(0, text, std::char_traits<char16_t>::length(text), rect, flags, 0,
                                 0, 0, &rec, nullptr);
        for (const FrTextLine& l : lines) {
            out.lines.emplace_back(l.first, l.drawn);
            out.boxes.push_back({l.box[0], l.box[1], l.box[2], l.box[3]});
        }
        return out;
    }
};

using Lines = std::vector<std::u16string>;

TEST_F(TextTest, LineBreaking) {
    struct Case {
        const char16_t* text;
        float width;
        uint32_t flags;
        Lines lines;
        uint32_t consumed;
    };
    const Case cases[] = {
        // 10 characters fit into 80 (39 + 4 + 1 + 31 = 75; all 11 are 83):
        // the space before "world" is the break.
        {u"hello world", 80, 0, {u"hello", u"world"}, 11},
        // A line feed ends a line and is skipped.
        {u"ab\ncd", 400, 0, {u"ab", u"cd"}, 5},
        {u"ab\n\ncd", 400, 0, {u"ab", u"", u"cd"}, 6},
        // A word longer than the line is cut at the last fitting character
        // (5 letters are 39 wide, 6 are 47).
        {u"abcdefghijkl", 40, 0, {u"abcde", u"fghij", u"kl"}, 12},
        // One line only: cut, the rest left over.
        {u"abcdefghijkl", 40, FR_TEXT_ONE_LINE, {u"abcde"}, 5},
        // "ab cd" is 15 + 4 + 1 + 15 = 35 wide, "ab cd " 39.
        {u"ab cd ef", 38, FR_TEXT_ONE_LINE, {u"ab cd"}, 5},
        // The spaces before a break are not drawn; the next line starts after the break.
        {u"ab   cdefgh", 48, 0, {u"ab", u"cdefgh"}, 11},
        // Wide text breaks between any two characters, but not before the
        // full stop U+3002: "あいう" fit (42 of 48), "う。え" goes on.
        {u"あいう。え", 48, 0, {u"あい", u"う。え"}, 5},
        // Nor after the opening bracket U+300C.
        {u"あい「うえ", 48, 0, {u"あい", u"「うえ"}, 5},
        // Latin followed by wide text may break between them.
        {u"abcdeあい", 48, 0, {u"abcde", u"あい"}, 7},
        // The text ends within the line.
        {u"ab", 400, 0, {u"ab"}, 2},
    };
    const float height = 200;
    for (const Case& c : cases) {
        const float rect[4] = {0, 0, c.width, height};
        Laid laid = Layout(c.text, rect, c.flags);
        std::string name(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        EXPECT_EQ(laid.lines, c.lines) << "text #" << (&c - cases);
        EXPECT_EQ(laid.consumed, c.consumed) << "text #" << (&c - cases);
    }
}

TEST_F(TextTest, EmptyOrInvertedRectanglesStillLayOutOneLine) {
    const float empty[4] = {10, 10, 10, 10};
    const float inverted[4] = {50, 50, 10, 10};
    for (const float* rect : {empty, inverted}) {
        Laid laid = Layout(u"abc", rect);
        EXPECT_EQ(laid.count, 1u);
        EXPECT_EQ(laid.lines, Lines{u""});
        EXPECT_EQ(laid.consumed, 0u);
    }
}

TEST_F(TextTest, LinePitchAlignmentAndBounds) {
    // Lines of 1, 2 and 3 characters (7, 15, 23 wide), line height 16,
    // pitch 16 + 2 x grid unit 1 = 18.
    const float rect[4] = {10, 0, 110, 100};
    struct Case {
        uint32_t flags;
        float x[3];
        float y[3];
    };
    const Case cases[] = {
        // From the top: y1 - h = 84, then 18 lower each.
        {0, {10, 10, 10}, {84, 66, 48}},
        // Block at the bottom: y0 + 18 x 2 = 36.
        {FR_TEXT_BOTTOM, {10, 10, 10}, {36, 18, 0}},
        // Centred: ((0 + 100) + (18 x 3 - 2)) / 2 - 16 = 60; block 24..76.
        {FR_TEXT_VCENTER, {10, 10, 10}, {60, 42, 24}},
        // Right: 110 - width; centred: 60 - width / 2 (56.5, 52.5, 48.5)
        // rounded to the grid unit.
        {FR_TEXT_RIGHT, {103, 95, 87}, {84, 66, 48}},
        {FR_TEXT_CENTER, {57, 53, 49}, {84, 66, 48}},
    };
    const float widths[3] = {7, 15, 23};
    for (const Case& c : cases) {
        Laid laid = Layout(u"a\nbb\nccc", rect, c.flags);
        ASSERT_EQ(laid.boxes.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(laid.boxes[i],
                      (std::vector<float>{c.x[i], c.y[i], c.x[i] + widths[i], c.y[i] + 16}))
                << "flags " << c.flags << " line " << i;
        }
        EXPECT_FLOAT_EQ(laid.bounds[0], std::min({c.x[0], c.x[1], c.x[2]}));
        EXPECT_FLOAT_EQ(laid.bounds[1], c.y[2]);
        EXPECT_FLOAT_EQ(laid.bounds[2], std::max({c.x[0] + 7, c.x[1] + 15, c.x[2] + 23}));
        EXPECT_FLOAT_EQ(laid.bounds[3], c.y[0] + 16);
    }
}

TEST_F(TextTest, LineLimitFollowsTheHeight) {
    struct Case {
        float height;
        uint32_t lines;
        uint32_t consumed;
    };
    // round((height + 2) / 18), at least 1.
    const Case cases[] = {{30, 2, 5}, {15, 1, 2},  {0, 1, 2},
                          {60, 3, 9}, {70, 4, 10}, {5e6f, 4, 10}};
    for (const Case& c : cases) {
        const float rect[4] = {0, 0, 100, c.height};
        Laid laid = Layout(u"a\nbb\nccc\nd", rect);
        EXPECT_EQ(laid.count, c.lines) << c.height;
        EXPECT_EQ(laid.consumed, c.consumed) << c.height;
    }
}

TEST_F(TextTest, PositionsSnapToTheGridUnit) {
    // Grid unit 1.25: line height 16 x 1.25 = 20, pitch 20 + 2.5 = 22.5;
    // x0 = 3 rounds to 2.5 (3 / 1.25 = 2.4), y1 - h = 77 rounds to 77.5;
    // "a" is 7 pixels of 1.25 units, 8.75 wide.
    FrRectSetScreen(800, 600, 1.25f);
    const float rect[4] = {3, 0, 203, 97};
    Laid laid = Layout(u"a\nb", rect);
    ASSERT_EQ(laid.boxes.size(), 2u);
    EXPECT_EQ(laid.boxes[0], (std::vector<float>{2.5f, 77.5f, 11.25f, 97.5f}));
    // 77 - 22.5 = 54.5 rounds to 55.
    EXPECT_EQ(laid.boxes[1], (std::vector<float>{2.5f, 55, 11.25f, 75}));
}

TEST_F(TextTest, ContinuationShortensTheFirstLineAndReportsWhereTextEnds) {
    const float rect[4] = {0, 0, 80, 100};
    // 30 units already used: the first line has 50, 6 characters (47), and "abcdefgh"
    // has no break: nothing goes on the first line.
    float cont[2] = {30, 0};
    Laid laid = Layout(u"abcdefgh", rect, 0, cont);
    EXPECT_EQ(laid.lines, (Lines{u"", u"abcdefgh"}));
    // With a break the first line holds what fits after the indent.
    float cont2[2] = {30, 0};
    laid = Layout(u"ab cdefgh", rect, 0, cont2);
    EXPECT_EQ(laid.lines, (Lines{u"ab", u"cdefgh"}));
    EXPECT_EQ(laid.boxes[0], (std::vector<float>{30, 84, 45, 100}));
    EXPECT_EQ(laid.boxes[1], (std::vector<float>{0, 66, 47, 82}));
    // The bounds start at the line's own x; the continuation ends after the
    // last line: x = 0 + 47, y = one pitch down.
    EXPECT_FLOAT_EQ(laid.bounds[0], 0);
    EXPECT_FLOAT_EQ(cont2[0], 47);
    EXPECT_FLOAT_EQ(cont2[1], -18);
}

TEST_F(TextTest, EffectPrecedenceStyleColourAndFlags) {
    // Style 1: effect 0x40 and colour; font index 1 carries word 0x01.
    const char16_t* names[] = {u"Font.fnt"};
    const uint32_t ranges[][2] = {{32, 0xFFFF}};
    const uint32_t cell[2] = {8, 16};
    FrFontDefine(0, 0, 1, 0x01, cell, 1, names, ranges);
    const uint32_t red = 0xFFFF0000u;
    FrTextDefineStyle(1, 0, 0x40, &red, u"Shadow");
    FrTextDefineStyle(2, 1, 0x200, &red, u"Outline");
    struct Case {
        uint32_t style;
        uint32_t runFlags;
        uint32_t colour;
        uint32_t flags;  // as handed to the glyph model
        uint32_t colourOut;
        float width;  // "ab": 6 + 6 + 3 gaps of 1, or of 2 with the wide flag 0x01
    };
    const Case cases[] = {
        {0, 0x01 | 0x08 | 0x10 | 0x40, 0, 0x01, kWhite, 18},
        {0, 0x08 | 0x10 | 0x40, 0, 0x08, kWhite, 15},
        {0, 0x10 | 0x40 | 0x100, 0, 0x140, kWhite, 15},
        {0, 0x10 | 0x80, 0x80102030u, 0x90, 0x80102030u, 15},
        {1, 0x10, 0, 0x40, red, 15},                        // the style's effect wins over 0x10
        {1, 0x08, 0x00102030u, 0x08, red, 15},              // alpha 0: the style's colour
        {2, 0x08 | 0x02, 0, 0x01 | 0x02 | 0x200, red, 18},  // the font's word 0x01 wins
    };
    for (const Case& c : cases) {
        FontLog().models.clear();
        Array<HFrModel> models;
        const float rect[4] = {0, 0, 100, 20};
        FrTextLayout(0, u"ab", 2, rect, 0, c.style, c.runFlags, c.colour, nullptr, &models);
        ASSERT_EQ(FontLog().models.size(), 1u);
        const FakeTextModel& m = FontLog().models[0];
        EXPECT_EQ(m.flags, c.flags) << "case " << (&c - cases);
        EXPECT_EQ(m.colour, c.colourOut) << "case " << (&c - cases);
        EXPECT_EQ(m.text, u"ab");
        EXPECT_FLOAT_EQ(m.size, 16);
        EXPECT_FLOAT_EQ(m.origin[0], 0);
        EXPECT_FLOAT_EQ(m.origin[1], 4);
        EXPECT_EQ(std::vector<float>(m.clip, m.clip + 4), (std::vector<float>{0, 4, c.width, 20}));
        for (HFrModel h : models) HandleClose(h);
    }
}

TEST_F(TextTest, StylesFallBackAndAreFoundByName) {
    const uint32_t blue = 0xFF0000FFu;
    FrTextDefineStyle(3, 0, 0x10, &blue, u"Title");
    // Styles 1 and 2 were grown as {font 0, no flags, white, no name}.
    const FrTextStyle* grown = FrTextGetStyle(2);
    EXPECT_EQ(grown->colour, kWhite);
    EXPECT_EQ(grown->runFlags, 0u);
    EXPECT_EQ(grown->name, nullptr);
    EXPECT_EQ(FrTextGetStyle(3)->runFlags, 0x10u);
    EXPECT_EQ(FrTextGetStyle(50)->runFlags, 0x10u);  // beyond: the last one
    EXPECT_EQ(FrTextFindStyle(u"tItLe"), 3);
    EXPECT_EQ(FrTextFindStyle(u"plain"), 0);
    EXPECT_EQ(FrTextFindStyle(u"None"), -1);
}

// Adds its caption (the user word picks the layer) on message 8.
uint32_t CaptionProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_PAINT) {
        auto* info = reinterpret_cast<FramePaintInfo*>(w);
        FrContentAddText(msg->frameId, u"one\ntwo", 7, info->clientRect, 0, FR_TEXT_FRAME_STYLE, 0,
                         0, nullptr, nullptr, FrGetUserData(msg->frameId));
    }
    if (msg->msgId == FR_MSG_FONT_CHANGED) FrRecord("C", msg);
    return FrDefProc(msg, w, l);
}

TEST_F(TextTest, TextContentGoesIntoTheLayerAndIsDrawn) {
    FrameId f = FrCreate(0, 0, 1, CaptionProc, 0, nullptr);
    FrSetUserData(f, 6);
    FrSetPosition(f, FrPoint{100, 100}, FrSize{200, 100});
    FrRectUpdateAll();
    const uint32_t materials = GrMatCount();
    FrContentPass(0.016f);
    EXPECT_EQ(FrContentLayerModelCount(f, 6), 2u);
    // A short line is one glyph strip: one material each.
    EXPECT_EQ(GrMatCount(), materials + 2);
    ASSERT_EQ(FontLog().models.size(), 2u);
    EXPECT_EQ(FontLog().models[0].text, u"one");
    EXPECT_EQ(FontLog().models[1].text, u"two");
    // Content coordinates of the 200 x 100 client: from the top down.
    EXPECT_FLOAT_EQ(FontLog().models[0].origin[1], 84);
    EXPECT_FLOAT_EQ(FontLog().models[1].origin[1], 66);
    FrCacheDraw(0.016f);
    GrDevEndScene(nullptr);
    bool drawn = false;
    for (const auto& batch : FakeBatches())
        if (batch.size() == 2 && batch[0] == FontLog().models[0].model &&
            batch[1] == FontLog().models[1].model)
            drawn = true;
    EXPECT_TRUE(drawn) << FakeCalls();
    // The layer took the only reference: a repaint releases the old lines.
    FrInvalidate(f);
    FrContentPass(0.016f);
    EXPECT_EQ(FrContentLayerModelCount(f, 6), 2u);
    EXPECT_EQ(GrMatCount(), materials + 2);  // two new lines, the old ones gone
    EXPECT_EQ(GrFontGetCount(), 1u);
}

// Answers text message 71 the default way, sent while it paints.
uint32_t TextMsgProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_PAINT) {
        auto* info = reinterpret_cast<FramePaintInfo*>(w);
        FrSendTextMsg(msg->frameId, 71, u"one\ntwo\nthree", 7, info->clientRect, 0, 0, 0, 0,
                      nullptr);
    }
    if (msg->msgId == 71) return FrContentAddTextMsg(msg->frameId, reinterpret_cast<FrTextMsg*>(w));
    return FrDefProc(msg, w, l);
}

TEST_F(TextTest, ATextMessageIsAnsweredIntoLayerSix) {
    FrameId f = FrCreate(0, 0, 1, TextMsgProc, 0, nullptr);
    FrSetPosition(f, FrPoint{100, 100}, FrSize{200, 100});
    FrRectUpdateAll();
    FrContentPass(0.016f);
    // The record's length (7 characters) cuts "three" off: two lines, in layer 6.
    EXPECT_EQ(FrContentLayerModelCount(f, 6), 2u);
    ASSERT_EQ(FontLog().models.size(), 2u);
    EXPECT_EQ(FontLog().models[0].text, u"one");
    EXPECT_EQ(FontLog().models[1].text, u"two");
    FrDestroy(f);
}

TEST_F(TextTest, CallersModelArrayKeepsItsOwnReferences) {
    static Array<HFrModel> kept;
    auto proc = [](FrameMsg* msg, FrWord w, FrWord l) -> uint32_t {
        if (msg->msgId == FR_MSG_PAINT) {
            const float rect[4] = {0, 0, 100, 50};
            FrContentAddText(msg->frameId, u"x", 1, rect, 0, 0, 0, 0, nullptr, &kept, 2);
        }
        return FrDefProc(msg, w, l);
    };
    FrameId f = FrCreate(0, 0, 1, proc, 0, nullptr);
    FrSetPosition(f, FrPoint{0, 0}, FrSize{100, 50});
    FrRectUpdateAll();
    FrContentPass(0.016f);
    ASSERT_EQ(kept.Count(), 1u);
    EXPECT_EQ(FrContentLayerModelCount(f, 2), 1u);
    FrDestroy(f);
    EXPECT_NE(FakeGet(kept[0]), nullptr);  // still alive through the caller's reference
    HandleClose(kept[0]);
    kept.Free();
}

TEST_F(TextTest, CaretLayerTextIsHiddenUntilFocusThenBlinks) {
    FrameId f = FrCreate(0, 0, 1, CaptionProc, 0, nullptr);
    FrSetUserData(f, FR_CONTENT_CARET_LAYER);
    FrSetPosition(f, FrPoint{0, 0}, FrSize{200, 100});
    FrRectUpdateAll();
    FrContentPass(0.016f);
    ASSERT_EQ(FontLog().models.size(), 2u);
    CFakeGrObject* line = FontLog().models[0].model;
    EXPECT_EQ(FakeVisible(line), 0u);
    IFrame::FrSetState(IFrame::FrFromId(f), 0, FRAME_STATE_FOCUS, 0);
    EXPECT_EQ(FakeVisible(line), 1u);
    // Half-period 0.5 s: passes of 0.3 s toggle on every second pass.
    const uint32_t expected[] = {1, 0, 0, 1, 1, 0};
    for (uint32_t v : expected) {
        FrContentPass(0.3f);
        EXPECT_EQ(FakeVisible(line), v);
    }
}

TEST_F(TextTest, FramesInheritTheirParentsStyleAndMeasure) {
    const uint32_t cell[2] = {10, 20};
    const char16_t* names[] = {u"Font.fnt"};
    const uint32_t ranges[][2] = {{32, 0xFFFF}};
    FrFontDefine(0, 0, 1, 0, cell, 1, names, ranges);
    FrTextDefineStyle(1, 1, 0, &kWhite, u"Big");
    FrameId parent = FrCreate(0, 0, 1, CaptionProc, 0, nullptr);
    FrTraceJoin();
    FrSetFont(parent, 1);
    EXPECT_EQ(FrTraceJoin(), "C:" + std::to_string(parent) + ":47");
    FrameId child = FrCreate(parent, 0, 1, RecProc, 0, nullptr);
    EXPECT_EQ(FrGetFont(child), 1u);
    EXPECT_FLOAT_EQ(FrGetFontHeight(child), 20);
    EXPECT_FLOAT_EQ(FrQueryFontHeight(0), 16);
    EXPECT_FLOAT_EQ(FrGetFontHeight(m_root), 16);
    // Measuring with the frame's style (cell 20, a pixel a unit: the 6-pixel
    // boxes, outline (20 + 23) / 24 = 1): "abc" 23 wide; two lines of pitch
    // 22 are 42 tall.
    const float rect[4] = {0, 0, 100, 100};
    FrSize size = FrMeasureText(child, u"abc", 3, rect, 0, FR_TEXT_FRAME_STYLE, 0, nullptr);
    EXPECT_FLOAT_EQ(size.width, 23);
    EXPECT_FLOAT_EQ(size.height, 20);
    size = FrMeasureText(child, u"abc\nd", 5, rect, 0, FR_TEXT_FRAME_STYLE, 0, nullptr);
    EXPECT_FLOAT_EQ(size.width, 23);
    EXPECT_FLOAT_EQ(size.height, 42);
    size = FrMeasureText(child, u"", 0, rect, 0, FR_TEXT_FRAME_STYLE, 0, nullptr);
    EXPECT_FLOAT_EQ(size.width, 0);
    EXPECT_FLOAT_EQ(size.height, 0);
}

// ---- Lines measured by the engine's font ----------------------------------------

// A 16-pixel cell has an outline of (16 + 23) / 24 = 1 pixel and a space of
// (16 + 3) / 4 = 4. Letters are placed one outline pixel apart with one more
// after each: a word of n letters is 6 n + 2 n - 1 = 8 n - 1 pixels, a space
// adds 4 and the word after it its outline gap, 1 + 8 n - 1. At line height
// 16 a pixel is a unit, at 32 (grid unit 2) two.
TEST_F(TextTest, LinesBreakWhereTheEnginesGlyphsNoLongerFit) {
    struct Case {
        const char* what;
        const char16_t* text;
        float unit, width;
        Lines lines;
        std::vector<float> widths;
    };
    const Case cases[] = {
        {"23 + 4 + 1 + 15 fit exactly", u"abc de", 1, 43, {u"abc de"}, {43}},
        {"a unit short: the break before de", u"abc de", 1, 42, {u"abc", u"de"}, {23, 15}},
        {"a word cut after 4 letters", u"abcdefgh", 1, 31, {u"abcd", u"efgh"}, {31, 31}},
        {"cut after 3 letters", u"abcdefgh", 1, 30, {u"abc", u"def", u"gh"}, {23, 23, 15}},
        {"spaces before the break are not drawn", u"ab   cd", 1, 30, {u"ab", u"cd"}, {15, 15}},
        {"two units a pixel: 86 fit", u"abc de", 2, 86, {u"abc de"}, {86}},
        {"two units a pixel: 42 pixels do not", u"abc de", 2, 83, {u"abc", u"de"}, {46, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrRectSetScreen(800, 600, c.unit);
        const float rect[4] = {0, 0, c.width, 200};
        const Laid laid = Layout(c.text, rect);
        EXPECT_EQ(laid.lines, c.lines);
        ASSERT_EQ(laid.boxes.size(), c.widths.size());
        for (size_t i = 0; i < c.widths.size(); ++i) {
            EXPECT_FLOAT_EQ(laid.boxes[i][0], 0) << i;
            EXPECT_FLOAT_EQ(laid.boxes[i][2] - laid.boxes[i][0], c.widths[i]) << i;
            EXPECT_FLOAT_EQ(laid.boxes[i][3] - laid.boxes[i][1], 16 * c.unit) << i;
        }
    }
}

// Text requests need the text service of an event context; its one text
// file ("s0" to "s7") arrives when a test puts it there.
std::vector<std::string> g_decoded;

uint32_t DecodedProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_TEXT_DECODED) {
        auto* m = reinterpret_cast<FrTextDecodedMsg*>(w);
        std::u16string text(m->text);
        g_decoded.push_back(std::to_string(msg->frameId) + ":" + std::to_string(m->word) + ":" +
                            std::string(text.begin(), text.end()));
    }
    return FrDefProc(msg, w, l);
}

class TextRequestTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        g_decoded.clear();
        TextServiceRegister();
        m_old = PropGetCurrent();
        m_context = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_context);
        FakeFiles::Reset();
        TextSetFileSource(FakeFiles::Request, 8);
        TextSetFileAccess(FakeFiles::Access());
        static const char16_t* const names[1] = {u"#0"};
        TextSetLanguageFiles(0, 1, names);
    }
    void TearDown() override {
        // The device goes in the context it was made in (this one has no clock).
        PropSetCurrent(m_old);
        m_device.Stop();
        PropSetCurrent(m_context);
        TextTest::TearDown();
        EXPECT_EQ(FrTextRequestCount(), 0u);
        PropSetCurrent(m_old);
        PropDestroy(m_context);
    }
    PropContext* m_old = nullptr;
    PropContext* m_context = nullptr;
};

TEST_F(TextRequestTest, ARepeatedRequestReplacesTheFirstAndDestroyedFramesHearNothing) {
    FrameId a = FrCreate(0, 0, 1, DecodedProc, 0, nullptr);
    FrameId b = FrCreate(0, 0, 2, DecodedProc, 0, nullptr);
    FrRequestText(a, TextEncodeId(5), 7);
    FrRequestText(a, TextEncodeId(6), 7);  // replaces the first
    FrRequestText(a, TextEncodeId(2), 8);
    FrRequestText(b, TextEncodeId(3), 7);
    EXPECT_EQ(FrTextRequestCount(), 3u);
    FrDestroy(b);
    EXPECT_EQ(FrTextRequestCount(), 2u);
    std::vector<std::u16string> strings;
    for (char16_t c = u'0'; c < u'8'; ++c) strings.push_back(std::u16string(u"s") + c);
    FakeFiles::Files()[u"#0"] = FileOf(strings);
    TextPump(40);
    const std::string id = std::to_string(a);
    std::sort(g_decoded.begin(), g_decoded.end());  // completion order is the decoder's
    EXPECT_EQ(g_decoded, (std::vector<std::string>{id + ":7:s6", id + ":8:s2"}));
    EXPECT_EQ(FrTextRequestCount(), 0u);
}

}  // namespace
