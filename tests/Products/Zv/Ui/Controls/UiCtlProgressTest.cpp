// The progress skins: the sliding-texture bar's vertices for fills, empty
// and full bars and reversed edges, the plain bar's split, the pip rows, the
// easing curve, and the colour bar's layers, cross-fade, pulse, text rule,
// margins and measure.

#include "Products/Zv/Ui/Controls/UiCtlProgress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/Controls/CtlProgress.h"
#include "Engine/graphics/GrPrim.h"
#include "UiSkinEngine.h"

namespace {

class UiCtlProgressTest : public SkinEngineTest {
protected:
    void SetUp() override {
        SkinEngineTest::SetUp();
        const uint8_t grey[4] = {90, 90, 90, 255};
        m_material = GrMatCreateSolidColor(grey, 0x3E0, 0);
    }
    void TearDown() override {
        HandleCloseSafe(m_material);
        SkinEngineTest::TearDown();
    }
    ProgressColorRec Record(uint32_t width, uint32_t start, uint32_t end) const {
        return ProgressColorRec{m_material, 0, 0, 1, 1, width, 16, start, end};
    }
    static void Tick(float dt) {
        float times[2] = {dt, dt};
        FrMsgBroadcastSystem(FR_MSG_TIME_TICK, reinterpret_cast<FrWord>(times), 0);
        Paint();
    }
    static uint32_t EngineAlpha(HFrModel m) { return GrModelResolve(m)->parts[0].color >> 24; }
    // The x of each upper vertex and its u, as pairs.
    static std::vector<std::pair<float, float>> Columns(const SkinModelPart& p) {
        std::vector<std::pair<float, float>> out;
        for (size_t i = 0; i + 10 <= p.vertices.size(); i += 10)
            out.emplace_back(p.vertices[i], p.vertices[i + 3]);
        return out;
    }
    HGrMaterial m_material = nullptr;
};

void ExpectColumns(const std::vector<std::pair<float, float>>& got,
                   const std::vector<std::pair<float, float>>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_FLOAT_EQ(got[i].first, want[i].first) << what << " column " << i;
        EXPECT_NEAR(got[i].second, want[i].second, 1e-6) << what << " column " << i;
    }
}

TEST_F(UiCtlProgressTest, BarSlidesItsStripSoTheEdgeSitsOnTheFillPoint) {
    // Strip 256 wide, edge 180..186 (E = 6), bar {0, 0, 300, 16}.
    const ProgressColorRec rec = Record(256, 180, 186);
    const float r[4] = {0, 0, 300, 16};
    struct Case {
        uint32_t value, maximum;
        std::vector<std::pair<float, float>> columns;
        uint32_t indices;
    };
    const Case cases[] = {
        // Half: P = 294 * 0.5 = 147, S = -33, T = 153 + 70 = 223: the image from
        // u 33/256 at x 0 to its end at 223, then its last column stretched to 300.
        {50, 100, {{0, 33.0f / 256}, {223, 1}, {300, 1}}, 12},
        // Full: P = 294, S = 114, T = 370: first column stretched from 0 to 114,
        // the image to 300 where u = 1 - 70/256; no last quad.
        {100, 100, {{0, 0}, {114, 0}, {300, 186.0f / 256}}, 12},
        // Maximum 0 draws empty: P = 0, S = -180, T = 76.
        {5, 0, {{0, 180.0f / 256}, {76, 1}, {300, 1}}, 12},
        // One third: 294 / 3 = 98, S = -82, T = 174.
        {1, 3, {{0, 82.0f / 256}, {174, 1}, {300, 1}}, 12},
        // Above the maximum: drawn full, the edge never leaves the bar.
        {150, 100, {{0, 0}, {114, 0}, {300, 186.0f / 256}}, 12},
    };
    for (const Case& c : cases) {
        HFrModel m = UiCtlProgressBuildBar(r, &rec, c.value, c.maximum);
        ASSERT_NE(m, nullptr);
        const SkinModelPart p = SkinReadPart(m, 0);
        EXPECT_EQ(p.fvf, 257u);
        ExpectColumns(Columns(p), c.columns, std::to_string(c.value).c_str());
        EXPECT_EQ(p.indices.size(), c.indices);
        // Each pair: upper vertex at y1 with vMin, lower at y0 with vMax.
        for (size_t i = 0; i + 10 <= p.vertices.size(); i += 10) {
            EXPECT_EQ(p.vertices[i + 1], 16.0f);
            EXPECT_EQ(p.vertices[i + 4], 0.0f);
            EXPECT_EQ(p.vertices[i + 6], 0.0f);
            EXPECT_EQ(p.vertices[i + 9], 1.0f);
        }
        EXPECT_EQ(GrModelResolve(m)->layer, 6u);
        HandleClose(m);
    }
}

TEST_F(UiCtlProgressTest, ReversedEdgeSitsOneUnitLeftOfTheFillPointWithThreeQuads) {
    // Strip 16 wide, edge 6..5 (E = -1), bar {0, 0, 100, 10}, value 1 of 4:
    // P = round(101 * 0.25) = 25, edge 24..25, S = 18, T = 25 + 11 = 36.
    const ProgressColorRec rec = Record(16, 6, 5);
    const float r[4] = {0, 0, 100, 10};
    HFrModel m = UiCtlProgressBuildBar(r, &rec, 1, 4);
    ASSERT_NE(m, nullptr);
    const SkinModelPart p = SkinReadPart(m, 0);
    ExpectColumns(Columns(p), {{0, 0}, {18, 0}, {36, 1}, {100, 1}}, "reversed");
    EXPECT_EQ(p.indices,
              (std::vector<uint16_t>{0, 2, 1, 2, 3, 1, 2, 4, 3, 4, 5, 3, 4, 6, 5, 6, 7, 5}));
    HandleClose(m);
}

TEST_F(UiCtlProgressTest, PlainBarSplitsAtTheUnsnappedFillPoint) {
    const float r[4] = {10, 2, 110, 12};
    HFrModel m = UiCtlProgressBuildPlainBar(r, 1, 3);  // X = 10 + 100 / 3
    ASSERT_NE(m, nullptr);
    GrModel* model = GrModelResolve(m);
    ASSERT_EQ(model->parts.Count(), 2u);
    const float x = 10 + 100.0f / 3;
    const float bounds[2][2] = {{10, x}, {x, 110}};
    for (uint32_t i = 0; i < 2; ++i) {
        const SkinModelPart p = SkinReadPart(m, i);
        ASSERT_EQ(p.vertices.size(), 4u * 8) << i;  // position, normal, one texture set
        float lo = 1e9f, hi = -1e9f;
        for (size_t v = 0; v < p.vertices.size(); v += 8) {
            lo = std::min(lo, p.vertices[v]);
            hi = std::max(hi, p.vertices[v]);
        }
        EXPECT_FLOAT_EQ(lo, bounds[i][0]) << i;
        EXPECT_FLOAT_EQ(hi, bounds[i][1]) << i;
    }
    HandleClose(m);
}

TEST_F(UiCtlProgressTest, EaseFallsSmoothlyFromOneToZero) {
    // 3x^2 - 2x^3 with x = 1 - t/d, clamped to 0..1: outside 0..d the cubic
    // leaves the range (t = 2d: x = -1 gives 5, t = -d: x = 2 gives -4).
    const struct {
        float t, d, want;
    } cases[] = {{0, 0.3f, 1}, {0.3f, 0.3f, 0}, {0.15f, 0.3f, 0.5f}, {0.25f, 1, 0.84375f},
                 {2, 1, 1},    {0.5f, 0, 1},    {-1, 1, 0}};
    for (const auto& c : cases) EXPECT_NEAR(UiCtlProgressEase(c.t, c.d), c.want, 1e-6) << c.t;
}

TEST_F(UiCtlProgressTest, ColourBarDrawsPlainBarBorderAndTextOnItsLayers) {
    FrameId f = Make(UiCtlProgressBar, CTLPROGRESS_STYLE_PERCENT, 200, 20);
    CtlProgressSetValue(f, 25);
    Paint();
    EXPECT_EQ(Margins(f), (std::vector<float>{4, 2, 4, 2}));
    EXPECT_EQ(Measure(f, 300, 50).width, 300.0f);
    EXPECT_EQ(Measure(f, 300, 50).height, FrGetFontHeight(f) + 2);
    // Colour 4: the plain bar of two parts, split at a quarter.
    const std::vector<HFrModel> bar = Layer(f, 4);
    ASSERT_EQ(bar.size(), 1u);
    ASSERT_EQ(bar[0]->accessKey, HANDLE_KEY_GRMODEL);
    ASSERT_EQ(GrModelResolve(bar[0])->parts.Count(), 2u);
    float x0 = 1e9f, x1 = -1e9f, split = 0, y0 = 1e9f, y1 = -1e9f;
    for (uint32_t i = 0; i < 2; ++i) {
        const SkinModelPart p = SkinReadPart(bar[0], i);
        for (size_t v = 0; v < p.vertices.size(); v += 8) {
            x0 = std::min(x0, p.vertices[v]);
            x1 = std::max(x1, p.vertices[v]);
            y0 = std::min(y0, p.vertices[v + 1]);
            y1 = std::max(y1, p.vertices[v + 1]);
            if (i == 1) split = split == 0 ? p.vertices[v] : std::min(split, p.vertices[v]);
        }
    }
    EXPECT_FLOAT_EQ(x1 - x0, 200);  // the frame rectangle, margins included
    EXPECT_FLOAT_EQ(split, x0 + 50);
    // The border over the rectangle grown by {3, 3, 4, 2} from file 205424.
    const std::vector<CtlItem> border = CtlLayerItems(f, 8);
    ASSERT_EQ(border.size(), 1u);
    EXPECT_EQ(ItemTexture(border[0]), FileName(205424));
    EXPECT_EQ(Rect(border[0]), (std::vector<float>{x0 - 3, y0 - 3, x1 + 4, y1 + 2}));
    // The text "25%" on layer 6, no flash and no pulse.
    bool text = false;
    for (const FakeTextModel& m : FontLog().models) text = text || m.text == u"25%";
    EXPECT_TRUE(text);
    EXPECT_EQ(FrContentLayerModelCount(f, 6), 1u);
    EXPECT_EQ(FrContentLayerModelCount(f, 5), 0u);
    EXPECT_EQ(FrContentLayerModelCount(f, 9), 0u);
}

TEST_F(UiCtlProgressTest, TextNeedsAHorizontalBarOfMostOfALine) {
    const float line = 16;  // the test font's line height
    const struct {
        float w, h;
        bool text;
    } cases[] = {{200, 20, true},
                 {200, line * 0.85f + 0.5f, true},
                 {200, line * 0.85f - 0.5f, false},
                 {20, 200, false}};  // vertical
    for (const auto& c : cases) {
        FrameId f = Make(UiCtlProgressBar, CTLPROGRESS_STYLE_PERCENT, c.w, c.h);
        ASSERT_FLOAT_EQ(FrGetFontHeight(f), line);
        CtlProgressSetValue(f, 30);
        Paint();
        EXPECT_EQ(FrContentLayerModelCount(f, 6), c.text ? 1u : 0u) << c.w << "x" << c.h;
        EXPECT_EQ(FrContentLayerModelCount(f, 4), 1u);
        FrDestroy(f);
    }
}

TEST_F(UiCtlProgressTest, ColourChangeBetweenRealColoursCrossFadesForPointThreeSeconds) {
    FrameId f = Make(UiCtlProgressBar, 0, 300, 20);
    CtlProgressSetValue(f, 60);
    Paint();
    GrMaterial* plain = GrModelResolve(Layer(f, 4)[0])->parts[0].material;
    FrSendMsg(f, UI_PROGRESS_SET_COLOR, 1, 0);  // from none: at once
    Paint();
    EXPECT_EQ(Layer(f, 5).size(), 0u);
    const std::vector<HFrModel> one = Layer(f, 4);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(GrModelResolve(one[0])->parts.Count(), 1u);
    GrMaterial* colour1 = GrModelResolve(one[0])->parts[0].material;
    EXPECT_NE(colour1, plain);
    FrSendMsg(f, UI_PROGRESS_SET_COLOR, 2, 0);
    Paint();
    std::vector<HFrModel> flash = Layer(f, 5);
    ASSERT_EQ(flash.size(), 1u);
    EXPECT_EQ(GrModelResolve(flash[0])->parts[0].material, colour1);  // the old colour on top
    EXPECT_NE(GrModelResolve(Layer(f, 4)[0])->parts[0].material, colour1);
    EXPECT_EQ(EngineAlpha(flash[0]), 255u);
    // Half way: 1 - ease(0.15, 0.3) = 0.5 -> 127.5 -> 128.
    Tick(0.15f);
    flash = Layer(f, 5);
    ASSERT_EQ(flash.size(), 1u);
    EXPECT_EQ(EngineAlpha(flash[0]), 128u);
    Tick(0.16f);
    EXPECT_EQ(Layer(f, 5).size(), 0u);
    // To none and back from none: no fade.
    FrSendMsg(f, UI_PROGRESS_SET_COLOR, 4, 0);
    Paint();
    EXPECT_EQ(Layer(f, 5).size(), 0u);
    EXPECT_EQ(GrModelResolve(Layer(f, 4)[0])->parts.Count(), 2u);
    EXPECT_DEATH(FrSendMsg(f, UI_PROGRESS_SET_COLOR, 5, 0), "");
}

TEST_F(UiCtlProgressTest, PulseRisesInPointTwoSecondsAndEndsAtOnePointTwo) {
    FrameId f = Make(UiCtlProgressBar, 0, 300, 20);
    Paint();
    FrSendMsg(f, UI_PROGRESS_PULSE_B, 0, 0);
    Paint();
    std::vector<CtlItem> glow = CtlLayerItems(f, 9);
    ASSERT_EQ(glow.size(), 1u);
    EXPECT_EQ(ItemTexture(glow[0]), FileName(205425));
    // Level: rising ease(0.2 - t, 0.2), then falling ease(t - 0.2, 1.0).
    const struct {
        float dt;
        uint32_t alpha;
    } steps[] = {{0.1f, 128}, {0.1f, 255}, {0.25f, 215}, {0.25f, 128}};
    // 0.45 s: x = 0.75, 3 * 0.5625 - 2 * 0.421875 = 0.84375 -> 215.2; 0.7 s: 0.5.
    for (const auto& s : steps) {
        Tick(s.dt);
        glow = CtlLayerItems(f, 9);
        ASSERT_EQ(glow.size(), 1u);
        EXPECT_EQ(FakeAlpha(glow[0].object), s.alpha);
    }
    Tick(0.5f);  // 1.2 s
    EXPECT_EQ(CtlLayerItems(f, 9).size(), 0u);
    FrSendMsg(f, UI_PROGRESS_PULSE_A, 0, 0);
    Paint();
    glow = CtlLayerItems(f, 9);
    ASSERT_EQ(glow.size(), 1u);
    EXPECT_EQ(ItemTexture(glow[0]), FileName(205423));
}

TEST_F(UiCtlProgressTest, OpacityReachesEveryItemOfTheBar) {
    FrameId f = Make(UiCtlProgressBar, 0, 300, 20);
    Paint();
    FrSetAlpha(f, 0.5f);
    Paint();
    EXPECT_EQ(EngineAlpha(Layer(f, 4)[0]), 128u);
    EXPECT_EQ(FakeAlpha(CtlLayerItems(f, 8)[0].object), 128u);
}

TEST_F(UiCtlProgressTest, FadeBarStartsEachFadeFromTheColourOnScreen) {
    FrameId f = Make(UiCtlProgressFade, 0, 200, 20);
    Paint();
    auto barColour = [&] { return GrModelResolve(Layer(f, 4)[0])->parts[0].color; };
    EXPECT_EQ(barColour(), 0xFFFFFFFFu);
    const uint32_t black = 0xFF000000u, red = 0xFFFF0000u;
    FrSendMsg(f, UI_PROGRESS_FADE_BAR, reinterpret_cast<FrWord>(&black), 0);
    // Half way (0.25 s of 0.5): ease 0.5, each channel floor(255 - 127.5) = 127.
    Tick(0.25f);
    EXPECT_EQ(barColour(), 0xFF7F7F7Fu);
    // A new fade starts from that grey, not from white or black.
    FrSendMsg(f, UI_PROGRESS_FADE_BAR, reinterpret_cast<FrWord>(&red), 0);
    Tick(0.25f);  // half way again: (255 - 127) * 0.5 + 127 = 191 red, 63.5 -> 63 green and blue
    EXPECT_EQ(barColour(), 0xFFBF3F3Fu);
    Tick(0.3f);
    EXPECT_EQ(barColour(), red);
    // Pips on layer 6 once a count is set; the overlay bar on layer 5.
    EXPECT_EQ(Layer(f, 5).size(), 1u);
    FrSendMsg(f, UI_PROGRESS_SET_PIPS, static_cast<FrWord>(3), 0);
    Paint();
    EXPECT_EQ(FrContentLayerModelCount(f, 6), 3u);
    EXPECT_DEATH(FrSendMsg(f, UI_PROGRESS_FADE_BORDER, 0, 0), "");
}

TEST_F(UiCtlProgressTest, SpringFillFlashesWhiteAndSettlesLikeACriticallyDampedSpring) {
    FrameId f = Make(UiCtlProgressSpring, 0, 200, 20);
    Paint();
    const uint8_t black[4] = {0, 0, 0, 255};  // B, G, R, A
    FrSendMsg(f, UI_PROGRESS_SET_FILL, reinterpret_cast<FrWord>(black), 0);
    auto fillRed = [&] { return (GrModelResolve(Layer(f, 1)[0])->parts[0].color >> 16) & 0xFF; };
    EXPECT_EQ(fillRed(), 0u);
    FrSendMsg(f, UI_PROGRESS_KICK, 0, 0);
    EXPECT_EQ(fillRed(), 255u);
    // With w = 2 / 0.5 = 4 the exact spring from rest at 1 is (1 + 4t) e^(-4t):
    // 0.406 at 0.5 s, 0.0916 at 1 s (the step's polynomial stands in for e^-x).
    for (int i = 0; i < 5; ++i) Tick(0.1f);
    EXPECT_NEAR(fillRed(), 0.406 * 255, 6);
    for (int i = 0; i < 5; ++i) Tick(0.1f);
    EXPECT_NEAR(fillRed(), 0.0916 * 255, 6);
    // The background is black at full opacity.
    EXPECT_EQ(GrModelResolve(Layer(f, 0)[0])->parts[0].color, 0xFF000000u);
    EXPECT_EQ(Measure(f, 300, 50).height, 3 * FrGetSnapUnit());
}

}  // namespace
