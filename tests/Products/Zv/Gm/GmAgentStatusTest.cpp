// Agent status rows: the bar fill of a vital (numbers, regeneration marks,
// the 0.8 share of health flag 32), label colours, measure, health colours,
// the bars a row sends for its agent, greying and death; the status dot's
// cells, its condition icons and state events, measure and layout.

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Controls/CtlProgress.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvCharAct.h"
#include "Products/Zv/Av/AvCharData.h"
#include "Products/Zv/Gm/GmAgentIcon.h"
#include "Products/Zv/Gm/GmAgentStatus.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Ui/Controls/UiSkinEngine.h"
#include "Products/Zv/Ui/UiCtlProgressTinted.h"

namespace {

TEST(GmAgentStatusRules, FillBarFromAVital) {
    struct Case {
        const char* what;
        AvVitalInfo vital;
        uint32_t style;
        float scale;
        uint32_t minimum;
        float override;
        GmStatusBarFill fill;
    };
    const Case cases[] = {
        // 0.5 x 2048 = 1024; current 1 -> 2048; 480 x 0.5 = 240 points;
        // marks 480 x 0.01 / 2 = 2.4 -> 2.
        {"half health, numbers",
         {0.5f, 480, 0.01f, 1.0f, 0},
         GM_STATUS_NUMBERS,
         2.0f,
         1,
         0.0f,
         {1024, 2048, 1, 240, 2}},
        // 480 x 0.001 = 0.48 points, below one: the minimum 1 shows.
        {"below one point",
         {0.001f, 480, 0.0f, 0.001f, 0},
         GM_STATUS_NUMBERS,
         2.0f,
         1,
         0.0f,
         {2, 2, 1, 1, 0}},
        // Dead: shown 0, current 1; the number is 0 whatever the minimum.
        {"dead",
         {0.0f, 480, 0.0f, 1.0f, 0x10},
         GM_STATUS_NUMBERS,
         2.0f,
         1,
         0.0f,
         {0, 2048, 1, 0, 0}},
        // Full health with flag 32: 0.8 x 2048 = 1638.4 -> 1638 for both.
        {"override 0.8", {1.0f, 480, 0.0f, 1.0f, 32}, 0, 2.0f, 1, 0.8f, {1638, 1638, 0, 0, 0}},
        // Energy 30 x 0.033 / 0.33 = 3 marks; 30 x 0.6 = 18 points.
        {"energy marks",
         {0.6f, 30, 0.033f, 0.6f, 0},
         GM_STATUS_NUMBERS,
         0.33f,
         0,
         0.0f,
         {1229, 1229, 1, 18, 3}},
        // Falling: 480 x -0.01 / 2 = -2.4 -> 2 marks pointing down.
        {"falling health",
         {0.5f, 480, -0.01f, 0.5f, 0},
         GM_STATUS_NUMBERS,
         2.0f,
         1,
         0.0f,
         {1024, 1024, 1, 240, -2}},
        // Shown is the lower of fraction and current: 0.25 x 2048 = 512.
        {"current below fraction",
         {0.75f, 100, 0.0f, 0.25f, 0},
         0,
         2.0f,
         1,
         0.0f,
         {512, 512, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const GmStatusBarFill f =
            GmAgentStatusFillBar(c.vital, c.style, c.scale, c.minimum, c.override);
        EXPECT_EQ(f.value, c.fill.value) << c.what;
        EXPECT_EQ(f.second, c.fill.second) << c.what;
        EXPECT_EQ(f.hasNumber, c.fill.hasNumber) << c.what;
        EXPECT_EQ(f.number, c.fill.number) << c.what;
        EXPECT_EQ(f.marks, c.fill.marks) << c.what;
    }
}

TEST(GmAgentStatusRules, LabelColourFirstMatch) {
    const struct {
        uint32_t flags, style, colour;
    } cases[] = {
        {GM_STATUS_GREYED | GM_STATUS_DEAD, 0, 0xFF808080u},
        {GM_STATUS_DEAD | GM_STATUS_INVALID, 0, 0xFFA0A0A0u},
        {GM_STATUS_INVALID | GM_STATUS_SELECTED, GM_STATUS_HIGHLIGHT, 0xFFC0C0C0u},
        {GM_STATUS_SELECTED, GM_STATUS_HIGHLIGHT, 0xFFFFEB46u},
        {GM_STATUS_SELECTED, 0, 0xFFFFFFFFu},
        {0, GM_STATUS_HIGHLIGHT, 0xFFFFFFFFu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GmAgentStatusLabelColour(c.flags, c.style), c.colour)
            << c.flags << " " << c.style;
}

TEST(GmAgentStatusRules, Measure) {
    const struct {
        uint32_t style;
        float maxW, maxH, w, h;
    } cases[] = {
        // 8 % of 300 = 24 across, under the shorter maximum 100.
        {GM_STATUS_COMPACT, 300, 100, 300, 24},
        // 8 % of 300 = 24 but only 10 of room.
        {GM_STATUS_COMPACT, 300, 10, 300, 10},
        // 8 % of 40 = 3.2: at least 4.
        {GM_STATUS_COMPACT, 40, 30, 40, 4},
        // Upright: along the height.
        {GM_STATUS_COMPACT, 50, 400, 32, 400},
        {0, 200, 80, 200, 22},
        {GM_STATUS_ENERGY | GM_STATUS_HEALTH, 200, 80, 200, 34},
    };
    for (const auto& c : cases) {
        const FrSize s = GmAgentStatusMeasure(c.style, c.maxW, c.maxH);
        EXPECT_FLOAT_EQ(s.width, c.w) << c.style << " " << c.maxW;
        EXPECT_FLOAT_EQ(s.height, c.h) << c.style << " " << c.maxW;
    }
}

TEST(GmAgentStatusRules, HealthColours) {
    const struct {
        uint32_t flags, style, index, valid, first, second;
    } cases[] = {
        {64 | 1, 0, 0, 1, 7, 8},
        {1 | 0x400, 0, 0, 1, 0, 8},
        {0x400, 0, 0, 1, 1, 8},
        {0, 0, 0, 1, 5, 8},
        {64, GM_STATUS_OWN_COLOUR, 12, 1, 5, 12},
        {0, GM_STATUS_OWN_COLOUR, 12, 0, 5, 7},
    };
    for (const auto& c : cases) {
        uint32_t first = 99, second = 99;
        GmAgentStatusHealthColours(c.flags, c.style, c.index, c.valid, &first, &second);
        EXPECT_EQ(first, c.first) << c.flags << " " << c.style;
        EXPECT_EQ(second, c.second) << c.flags << " " << c.style;
    }
}

TEST(GmAgentStatusRules, DotCells) {
    const struct {
        uint32_t state;
        int32_t cell;
    } cases[] = {{0, -1}, {1, 0}, {2, 1}, {3, 2}, {4, -1}, {255, -1}};
    for (const auto& c : cases) EXPECT_EQ(GmAgentStatusDotCell(c.state), c.cell) << c.state;
    EXPECT_EQ(GmAgentStatusDotCondition(128), 1u);
    EXPECT_EQ(GmAgentStatusDotCondition(0x8000), 4u);
    EXPECT_EQ(GmAgentStatusDotCondition(0x10), 0u);
}

// What a row's real children show: a bar's value, kind (its first colour) and
// secondary level, and the name label's text colour.
uint32_t BarValue(FrameId row, uint32_t child) {
    return CtlProgressGetValue(FrGetChild(row, child));
}
uint32_t BarKind(FrameId row, uint32_t child) {
    return FrSendMsg(FrGetChild(row, child), UI_TINTED_GET_KIND, 0, 0);
}
uint32_t BarSecond(FrameId row, uint32_t child) {
    return FrSendMsg(FrGetChild(row, child), UI_TINTED_GET_SECOND, 0, 0);
}
uint32_t LabelColour(FrameId row) {
    const FrameId label = FrGetChild(row, GM_STATUS_CHILD_LABEL);
    return FrSendMsg(FrGetChild(label, GM_ICON_CHILD_NAME), CTLTEXTML_GETTEXTCOLOR, 0, 0);
}

// A character known by its data only: level set, the given health.
void Character(uint32_t agent, float health, uint32_t maximum, uint32_t flags) {
    IAgentView::CCharData* d = AvCharDataGet(agent);
    d->level = 10;
    d->flags = flags;
    d->health = AvVital{0.0f, 0.0f, health, health, maximum};
    d->energy = AvVital{0.0f, 0.0f, 0.5f, 0.5f, 40};
}

class GmAgentStatusTest : public ControlTextTest {
protected:
    void SetUp() override { ControlTextTest::SetUp(); }
    void TearDown() override {
        ControlTextTest::TearDown();
        AvCharDataShutdown();
    }
    static void Tick() {
        const float dt[1] = {0.016f};
        FrMsgBroadcastSystem(FR_MSG_TIME_TICK, reinterpret_cast<FrWord>(dt), 0);
    }
};

TEST_F(GmAgentStatusTest, BarsFollowTheAgentGreyingAndDeath) {
    Character(7, 0.5f, 480, 0);
    const uint32_t style = GM_STATUS_ENERGY | GM_STATUS_HEALTH | GM_STATUS_NO_DOT;
    const FrameId row = Make(GmAgentStatus, style, 200, 40, 7);
    EXPECT_EQ(BarValue(row, GM_STATUS_CHILD_HEALTH), 1024u);
    EXPECT_EQ(BarKind(row, GM_STATUS_CHILD_HEALTH), 5u);
    EXPECT_EQ(BarValue(row, GM_STATUS_CHILD_ENERGY), 1024u);
    EXPECT_EQ(BarKind(row, GM_STATUS_CHILD_ENERGY), 3u);
    EXPECT_EQ(LabelColour(row), 0xFFFFFFFFu);
    // A frame tick reads the vitals again.
    AvCharDataGet(7)->health = AvVital{0.0f, 0.0f, 0.25f, 0.25f, 480};
    Tick();
    EXPECT_EQ(BarValue(row, GM_STATUS_CHILD_HEALTH), 512u);
    // Greyed out: both bars reset with colour 2, the label grey.
    FrSendMsg(row, GM_STATUS_ENABLE, 0, 0);
    EXPECT_EQ(BarValue(row, GM_STATUS_CHILD_HEALTH), 0u);
    EXPECT_EQ(BarKind(row, GM_STATUS_CHILD_HEALTH), 2u);
    EXPECT_EQ(BarSecond(row, GM_STATUS_CHILD_ENERGY), 2048u);
    EXPECT_EQ(LabelColour(row), 0xFF808080u);
    FrSendMsg(row, GM_STATUS_ENABLE, 1, 0);
    // The character dies: the dead bit arrives with its change mask.
    AvCharDataGet(7)->flags = 0x10;
    const uint32_t died[3] = {7, 0x10, 0x10};
    FrBroadcast(AV_EVENT_CHAR_FLAGS, reinterpret_cast<FrWord>(died), 3);
    EXPECT_EQ(LabelColour(row), 0xFFA0A0A0u);
    Tick();
    EXPECT_EQ(BarValue(row, GM_STATUS_CHILD_HEALTH), 0u);
    // Another agent's flags leave the row alone.
    const uint32_t other[3] = {8, 0, 0x10};
    FrBroadcast(AV_EVENT_CHAR_FLAGS, reinterpret_cast<FrWord>(other), 3);
    EXPECT_EQ(LabelColour(row), 0xFFA0A0A0u);
}

TEST_F(GmAgentStatusTest, FollowsTheViewOfItsAgent) {
    // Agent 7 has data but no view: invalid from the start with style 0x10000.
    Character(7, 1.0f, 100, 0);
    const uint32_t style = GM_STATUS_HEALTH | GM_STATUS_NO_DOT | GM_STATUS_FOLLOW_VALID;
    const FrameId row = Make(GmAgentStatus, style, 200, 22, 7);
    EXPECT_EQ(LabelColour(row), 0xFFC0C0C0u);
    // The view events carry the agent id itself.
    FrBroadcast(AV_EVENT_CHAR_VIEW_CREATED, 7, 0);
    EXPECT_EQ(LabelColour(row), 0xFFFFFFFFu);
    FrBroadcast(AV_EVENT_CHAR_VIEW_REMOVED, 8, 0);
    EXPECT_EQ(LabelColour(row), 0xFFFFFFFFu);
    FrBroadcast(AV_EVENT_CHAR_VIEW_REMOVED, 7, 0);
    EXPECT_EQ(LabelColour(row), 0xFFC0C0C0u);
}

// The game view's agent-chosen events a click raised: {action, agent}.
std::vector<std::pair<FrWord, FrWord>>& g_statusChosen() {
    static std::vector<std::pair<FrWord, FrWord>> v;
    return v;
}
uint32_t StatusChosenProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == GM_EVENT_AGENT_CHOSEN) g_statusChosen().emplace_back(w, l);
    if (msg->msgId == FR_MSG_CREATE) FrSubscribe(msg->frameId, GM_EVENT_AGENT_CHOSEN);
    return msg->msgId >= 64 ? 0 : FrDefProc(msg, w, l);
}

TEST_F(GmAgentStatusTest, ClicksAskTheViewToActOnTheAgent) {
    g_statusChosen().clear();
    Make(StatusChosenProc, 0, 1, 1);
    Character(7, 1.0f, 100, 0);
    const FrameId row = Make(GmAgentStatus, GM_STATUS_HEALTH | GM_STATUS_NO_DOT, 200, 22, 7);
    auto press = [&](uint32_t modifiers) {
        FrameMouseMsg m{0, 0, 10, 10, 1, 1, modifiers};
        FrMsgSendTop(row, FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&m), 0);
    };
    press(0);
    press(1);
    ASSERT_EQ(g_statusChosen().size(), 2u);
    EXPECT_EQ(g_statusChosen()[0], (std::pair<FrWord, FrWord>{6, 7}));
    EXPECT_EQ(g_statusChosen()[1], (std::pair<FrWord, FrWord>{3, 7}));
    // Outside an outpost a greyed row takes no clicks.
    FrSendMsg(row, GM_STATUS_ENABLE, 0, 0);
    press(0);
    EXPECT_EQ(g_statusChosen().size(), 2u);
}

TEST_F(GmAgentStatusTest, NonCharactersAndPlaceholders) {
    // Agent 9 has no character data: the health bar resets with colour 8,
    // unless the row asks for a full placeholder bar.
    const FrameId plain = Make(GmAgentStatus, GM_STATUS_HEALTH | GM_STATUS_NO_DOT, 200, 22, 9);
    EXPECT_EQ(BarValue(plain, GM_STATUS_CHILD_HEALTH), 0u);
    EXPECT_EQ(BarKind(plain, GM_STATUS_CHILD_HEALTH), 8u);
    FrDestroy(plain);
    const FrameId full = Make(
        GmAgentStatus, GM_STATUS_HEALTH | GM_STATUS_NO_DOT | GM_STATUS_PLACEHOLDER, 200, 22, 9);
    EXPECT_EQ(BarValue(full, GM_STATUS_CHILD_HEALTH), 2048u);
    EXPECT_EQ(BarKind(full, GM_STATUS_CHILD_HEALTH), 5u);
}

// The rows over the game's real bar, the tinted progress bar, drawn with the
// graphics engine's models.
class GmAgentStatusBarTest : public SkinEngineTest {
protected:
    void SetUp() override { SkinEngineTest::SetUp(); }
    void TearDown() override {
        SkinEngineTest::TearDown();
        AvCharDataShutdown();
    }
};

TEST_F(GmAgentStatusBarTest, RealBarsTakeTheFillAndPaint) {
    Character(7, 0.5f, 480, 0);
    const FrameId row = Make(GmAgentStatus, GM_STATUS_HEALTH | GM_STATUS_NUMBERS, 200, 22, 7);
    const FrameId bar = FrGetChild(row, GM_STATUS_CHILD_HEALTH);
    ASSERT_TRUE(FrHasHandler(bar, UiCtlProgressTinted));
    EXPECT_EQ(CtlProgressGetMaximum(bar), 2048u);
    EXPECT_EQ(CtlProgressGetValue(bar), 1024u);  // 0.5 of 2048
    // Health is kind 5 over variant 8: the fill in the colour of such a bar.
    const FrameId kind5 = Make(UiCtlProgressTinted, 0, 200, 22);
    FrSendMsg(kind5, UI_TINTED_SET_KIND, 5, 0);
    CtlProgressSetMaximum(kind5, 2048);
    CtlProgressSetValue(kind5, 1024);
    Strings({u"", u"", u"", u"", u"%num1%"});  // text 4: the bar's number
    Decode();
    // Painted twice: the bar's models are the layer's alone (the fixture
    // counts handles left at the end).
    Paint();
    FrInvalidate(bar);
    Paint();
    const std::vector<HFrModel> fill = Layer(bar, 4), same = Layer(kind5, 4);
    ASSERT_EQ(fill.size(), 1u);
    ASSERT_EQ(same.size(), 1u);
    EXPECT_EQ(GrModelResolve(fill[0])->parts[0].material,
              GrModelResolve(same[0])->parts[0].material);
    // The current health (0.5 of 2048) is below the full scale: the secondary level shows.
    EXPECT_EQ(Layer(bar, 5).size(), 1u);
    EXPECT_TRUE(Layer(kind5, 5).empty());
    // The bar's text is the number of points: 480 x 0.5.
    bool number = false;
    for (const FakeTextModel& m : FontLog().models) number = number || m.text == u"240";
    EXPECT_TRUE(number);
    FrDestroy(kind5);
    FrDestroy(row);
}

TEST_F(GmAgentStatusTest, DotFollowsStateAndConditionEvents) {
    // Agent 7 has no view: nothing shows at first.
    const FrameId dot = Make(GmAgentStatusDot, 0, 100, 16, 7);
    auto shown = [&](uint32_t child) { return FrIsVisible(FrGetChild(dot, child)) != 0; };
    for (uint32_t i = 0; i < GM_DOT_CHILDREN; ++i) EXPECT_FALSE(shown(i)) << i;
    const uint32_t state[2] = {7, 2};
    FrBroadcast(AV_EVENT_MARK_VALUE, reinterpret_cast<FrWord>(state), 2);
    EXPECT_TRUE(shown(0));
    // All four conditions at once.
    const uint32_t conditions[3] = {7, 0x8882, 0x8882};
    FrBroadcast(AV_EVENT_CHAR_FLAGS, reinterpret_cast<FrWord>(conditions), 3);
    for (uint32_t i = 0; i < GM_DOT_CHILDREN; ++i) EXPECT_TRUE(shown(i)) << i;
    // Five 16 x 16 icons; the dot (child 0) at the right end of a 100-wide strip.
    float size[2] = {};
    FrameMeasureMsg m{300, 40, size};
    FrMsgSendTop(dot, FR_MSG_MEASURE, reinterpret_cast<FrWord>(&m), 0);
    EXPECT_FLOAT_EQ(size[0], 80.0f);
    EXPECT_FLOAT_EQ(size[1], 16.0f);
    FrSetPosition(dot, FrPoint{0, 0}, FrSize{100, 20});
    FrRectUpdateAll();
    FrPoint at{};
    FrSize extent{};
    FrGetGeometry(FrGetChild(dot, 0), &at, &extent, nullptr, nullptr);
    EXPECT_FLOAT_EQ(at.x, 84.0f);
    EXPECT_FLOAT_EQ(at.y, 2.0f);
    FrGetGeometry(FrGetChild(dot, 4), &at, &extent, nullptr, nullptr);
    EXPECT_FLOAT_EQ(at.x, 20.0f);
    // A state of 0 for its agent hides the dot; a state for another agent too.
    const uint32_t cleared[2] = {7, 0};
    FrBroadcast(AV_EVENT_MARK_VALUE, reinterpret_cast<FrWord>(cleared), 2);
    EXPECT_FALSE(shown(0));
    FrBroadcast(AV_EVENT_MARK_VALUE, reinterpret_cast<FrWord>(state), 2);
    EXPECT_TRUE(shown(0));
    const uint32_t otherAgent[2] = {8, 1};
    FrBroadcast(AV_EVENT_MARK_VALUE, reinterpret_cast<FrWord>(otherAgent), 2);
    EXPECT_FALSE(shown(0));
    // A condition change outside the mask 0x8882 leaves the icons.
    const uint32_t unrelated[3] = {7, 0, 0x10};
    FrBroadcast(AV_EVENT_CHAR_FLAGS, reinterpret_cast<FrWord>(unrelated), 3);
    EXPECT_TRUE(shown(1));
}

}  // namespace
