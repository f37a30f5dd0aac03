// The skill progress control's layout and bar, the warm-up bar and the skill
// monitor over agent presentation events broadcast as the game sends them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ConstTableFixture.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Base/rtl/Time.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTestUtil.h"
#include "Products/Zv/Sk/GmCtlSkProgress.h"
#include "Products/Zv/Gm/HelpGuideHistory.h"
#include "Products/Zv/Sk/GmBlurb.h"
#include "Products/Zv/Sk/GmDmgMonitor.h"
#include "Products/Zv/Ui/UiFrameQueue.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/TextApi.h"
#include "client/game/CharCliQuest.h"
#include "Products/Zv/Sk/GmCtlSkImage.h"
#include "Products/Zv/Sk/GmEffect.h"
#include "Base/rtl/Handle.h"
#include "Engine/frame/FrText.h"
#include "Products/Zv/Sk/GmSkMonitor.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharCliEffect.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"
#include "client/game/ConstTable.h"

namespace {

TEST(GmCtlSkProgressLayoutTest, SideBySideFromRatioOnePointTwoElseStacked) {
    // Bar measured 20 high. 120 x 100: picture 100 x 100 at the left, the bar
    // in the remaining 20 wide, centred: y = 50 - 10.
    GmSkProgressLayout l = GmCtlSkProgressLayout(120, 100, true, 20, false);
    EXPECT_TRUE(l.sideBySide);
    const float image[4] = {0, 0, 100, 100}, side[4] = {100, 40, 20, 20};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(l.image[i], image[i]) << i;
        EXPECT_FLOAT_EQ(l.bar[i], side[i]) << i;
    }
    // 119 x 100 stacks: picture side 100 against the top (y = 0), the bar
    // under it (y = 100 - 100 - 20), or above the frame (y = 100) in the
    // lower half of the screen.
    l = GmCtlSkProgressLayout(119, 100, true, 20, false);
    EXPECT_FALSE(l.sideBySide);
    const float below[4] = {0, -20, 100, 20};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(l.bar[i], below[i]) << i;
    l = GmCtlSkProgressLayout(119, 100, true, 20, true);
    EXPECT_FLOAT_EQ(l.bar[1], 100);
    // The bar alone takes the whole width, its height capped at the frame's.
    l = GmCtlSkProgressLayout(400, 10, false, 20, false);
    const float alone[4] = {0, 0, 400, 10};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(l.bar[i], alone[i]) << i;
}

TEST(GmCtlSkProgressLayoutTest, BarMaximumIsWholeMillisecondsRoundedUp) {
    struct Case {
        float seconds;
        uint32_t maximum;
    };
    for (const Case& c : {Case{1.25f, 1250}, Case{2.0f, 2000}, Case{0.0015f, 2}, Case{0, 0}})
        EXPECT_EQ(GmCtlSkProgressMaximum(c.seconds), c.maximum) << c.seconds;
}

TEST(GmSkWarmupMeasureTest, HeightIsEightPercentOfTheWidthAtLeastTwenty) {
    struct Case {
        float w, h, outH;
    };
    for (const Case& c : {Case{400, 100, 32}, Case{100, 100, 20}, Case{400, 10, 20}}) {
        float out[2] = {};
        GmSkWarmupMeasure(c.w, c.h, out);
        EXPECT_FLOAT_EQ(out[0], c.w);
        EXPECT_FLOAT_EQ(out[1], c.outH) << c.w << " x " << c.h;
    }
}

TEST(GmSkNextIdTest, WrapsFromTheLastBackToTheFirst) {
    EXPECT_EQ(GmSkNextId(0x2000000, 0x2000000, 0x2fffffe), 0x2000001u);
    EXPECT_EQ(GmSkNextId(0x2fffffe, 0x2000000, 0x2fffffe), 0x2000000u);
}

constexpr uint32_t kMonAgent = 21, kMonOther = 22;
constexpr uint32_t kMonSkill = 10, kMonSkill2 = 11, kMonSkill3 = 12;

class GmSkMonitorFrameTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        TimeSetContextTime(1000, TimeSecondsToFileTime(730900800));
        m_gr.SetUpEngine();
        PrUnload();
        PrLoad();
        TableChunk skills = ZeroTable("SKIL", 40, 3410);
        for (uint32_t s : {kMonSkill, kMonSkill2, kMonSkill3, 13u, 14u, 20u})
            skills.words[s * 40 + 35] = 70000 + s;
        // Types: 10 and 12 enchantment-like (group 4), 11 group 5.
        skills.words[kMonSkill * 40 + 3] = 8;
        skills.words[kMonSkill2 * 40 + 3] = 4;
        skills.words[kMonSkill3 * 40 + 3] = 8;
        const std::vector<uint8_t> file = MakeTableFile({skills});
        ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
        CharCliInit();
        CharCliSetControlled(kMonAgent, 3);
        GameSetBroadcast([](uint32_t c, uintptr_t a, uintptr_t b) { FrBroadcast(c, a, b); });
        HelpGuideHistoryCreate();
    }
    void TearDown() override {
        FrDestroyChildren(m_parent);
        GameSetBroadcast(nullptr);
        HelpGuideHistoryDestroy();
        CharCliShutdown();
        ConstTableReset();
        PrUnload();
        ControlTextTest::TearDown();
        m_gr.TearDownEngine();
    }
    FrameId Make(FrameProc proc, uint32_t id, float w, float h, uint32_t style = 0) {
        const FrameId f = FrCreate(m_parent, style, id, proc, 0, nullptr);
        FrSetPosition(f, {0, 0}, {w, h});
        FrRectUpdateAll();
        return f;
    }
    static void Activate(uint32_t agent, uint32_t skill, float seconds) {
        uint32_t words[4] = {agent, skill, 0, 0};
        std::memcpy(&words[2], &seconds, 4);
        std::memcpy(&words[3], &seconds, 4);
        FrBroadcast(GM_SK_EVENT_ACTIVATING, reinterpret_cast<FrWord>(words), 4);
        FrRectUpdateAll();
    }
    static void Send(uint32_t event, uint32_t agent, uint32_t skill) {
        const uint32_t words[2] = {agent, skill};
        FrBroadcast(event, reinterpret_cast<FrWord>(words), 2);
        FrRectUpdateAll();
    }
    static void Select(uint32_t agent) {
        const uint32_t words[6] = {0, 0, 0, 0, agent, 1};
        FrBroadcast(GM_SK_EVENT_SELECTION, reinterpret_cast<FrWord>(words), 6);
    }
    // Frame time ticks of {smoothed, raw} seconds.
    static void Tick(float seconds, uint32_t count) {
        const float dt[2] = {seconds, seconds};
        for (uint32_t i = 0; i < count; ++i)
            FrMsgBroadcastSystem(FR_MSG_TIME_TICK, reinterpret_cast<FrWord>(dt), 0);
    }
    static void Pass(float seconds) {
        for (float t = 0; t < seconds; t += 0.1f) FrContentPass(0.1f);
    }
    struct Engine : GrTest {
        void SetUpEngine() { SetUp(); }
        void TearDownEngine() { TearDown(); }
        void TestBody() override {}
    } m_gr;
};

TEST_F(GmSkMonitorFrameTest, WarmupBarOnlyForOwnActivationsOfOnePointFiveSeconds) {
    const FrameId warmup = Make(GmSkWarmupProc, 103, 400, 32);
    Activate(kMonAgent, kMonSkill, 1.4f);
    EXPECT_EQ(FrGetChild(warmup, 0x1000001), 0u);
    Activate(kMonOther, kMonSkill, 3.0f);
    EXPECT_EQ(FrGetChild(warmup, 0x1000001), 0u);
    Activate(kMonAgent, kMonSkill, 1.5f);
    const FrameId bar = FrGetChild(warmup, 0x1000001);
    ASSERT_NE(bar, 0u);
    // The bar alone: no picture child; it fills to 1500 at 1000 a second.
    EXPECT_EQ(FrGetChild(bar, GM_SK_PROGRESS_CHILD_IMAGE), 0u);
    EXPECT_EQ(CtlProgressGetMaximum(FrGetChild(bar, GM_SK_PROGRESS_CHILD_BAR)), 1500u);
    uint32_t skill = 0;
    FrSendMsg(bar, GM_SK_PROGRESS_GET_SKILL, reinterpret_cast<FrWord>(&skill), 0);
    EXPECT_EQ(skill, kMonSkill);
    // Another agent's completion leaves it.
    Send(GM_SK_EVENT_COMPLETED, kMonOther, kMonSkill);
    Pass(1.5f);
    EXPECT_NE(FrGetChild(warmup, 0x1000001), 0u);
}

TEST_F(GmSkMonitorFrameTest, WarmupCompletionFadesInOneSecondInterruptionInTwo) {
    const FrameId warmup = Make(GmSkWarmupProc, 103, 400, 32);
    Activate(kMonAgent, kMonSkill, 2.0f);
    Send(GM_SK_EVENT_COMPLETED, kMonAgent, kMonSkill);
    Activate(kMonAgent, kMonSkill2, 2.0f);
    Send(GM_SK_EVENT_INTERRUPTED, kMonAgent, kMonSkill2);
    ASSERT_NE(FrGetChild(warmup, 0x1000001), 0u);
    ASSERT_NE(FrGetChild(warmup, 0x1000003), 0u);
    Pass(1.5f);
    EXPECT_EQ(FrGetChild(warmup, 0x1000001), 0u);
    EXPECT_NE(FrGetChild(warmup, 0x1000003), 0u);
    Pass(1.0f);
    EXPECT_EQ(FrGetChild(warmup, 0x1000003), 0u);
}

TEST_F(GmSkMonitorFrameTest, MonitorShowsOnlyTheSelectedAgentsLayer) {
    const FrameId monitor = Make(GmSkMonitorProc, 101, 64, 64);
    // Nobody selected: the layer of agent 21 is made but fully transparent.
    Activate(kMonAgent, kMonSkill, 2.0f);
    const FrameId layer = FrGetChild(monitor, GM_SK_MONITOR_LAYER + kMonAgent);
    ASSERT_NE(layer, 0u);
    EXPECT_FLOAT_EQ(FrGetAlpha(layer), 0);
    ASSERT_NE(FrGetChild(layer, 0x2000001), 0u);
    // Selecting it fades it in over 0.1 s.
    Select(kMonAgent);
    Pass(0.3f);
    EXPECT_FLOAT_EQ(FrGetAlpha(layer), 1);
    // Selecting an agent without skills since shows nothing; the old layer fades out.
    Select(kMonOther);
    Pass(0.3f);
    EXPECT_FLOAT_EQ(FrGetAlpha(layer), 0);
    EXPECT_EQ(FrGetChild(monitor, GM_SK_MONITOR_LAYER + kMonOther), 0u);
    // The agent leaves: its layer goes.
    FrBroadcast(GM_SK_EVENT_AGENT_LEFT, kMonAgent, 0);
    EXPECT_EQ(FrGetChild(monitor, GM_SK_MONITOR_LAYER + kMonAgent), 0u);
}

TEST_F(GmSkMonitorFrameTest, CompletionEndsTheLatestActivationAndInstantsSitHalfACellAside) {
    const FrameId monitor = Make(GmSkMonitorProc, 101, 64, 64);
    Select(kMonAgent);
    Activate(kMonAgent, kMonSkill, 2.0f);
    Activate(kMonAgent, kMonSkill2, 2.0f);
    const FrameId layer = FrGetChild(monitor, GM_SK_MONITOR_LAYER + kMonAgent);
    ASSERT_NE(layer, 0u);
    const FrameId first = FrGetChild(layer, 0x2000001), second = FrGetChild(layer, 0x2000002);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    // The completion ends the second: its end glow (child 1) appears, the first keeps none.
    Send(GM_SK_EVENT_COMPLETED, kMonAgent, kMonSkill2);
    EXPECT_NE(FrGetChild(second, 1), 0u);
    EXPECT_EQ(FrGetChild(first, 1), 0u);
    // An interruption of the next (not yet started) activation touches neither.
    Send(GM_SK_EVENT_INTERRUPTED, kMonAgent, kMonSkill);
    EXPECT_EQ(FrGetChild(first, 2), 0u);
    // An instant use shows completed at once with a full bar, at (32, -32)
    // in a 64 x 64 layer; activations lie at (0, 0).
    Send(GM_SK_EVENT_INSTANT, kMonAgent, kMonSkill);
    const FrameId instant = FrGetChild(layer, 0x1000000);
    ASSERT_NE(instant, 0u);
    EXPECT_NE(FrGetChild(instant, 1), 0u);
    const FrameId bar = FrGetChild(instant, GM_SK_PROGRESS_CHILD_BAR);
    EXPECT_EQ(CtlProgressGetValue(bar), 1u);
    EXPECT_EQ(CtlProgressGetMaximum(bar), 1u);
    FrPoint at{};
    FrGetGeometry(instant, &at, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(at.x, 32);
    EXPECT_FLOAT_EQ(at.y, -32);
    FrGetGeometry(first, &at, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(at.x, 0);
    EXPECT_FLOAT_EQ(at.y, 0);
}

TEST_F(GmSkMonitorFrameTest, UnknownSkillsAndAgentsFromTheServerAreSkipped) {
    const FrameId monitor = Make(GmSkMonitorProc, 101, 64, 64);
    const FrameId warmup = Make(GmSkWarmupProc, 103, 400, 32);
    Activate(kMonAgent, 3410, 2.0f);
    Send(GM_SK_EVENT_INSTANT, kMonOther, 5000);
    Send(GM_SK_EVENT_INSTANT, 0x1000000, kMonSkill);
    EXPECT_EQ(FrGetChild(monitor, GM_SK_MONITOR_LAYER + kMonAgent), 0u);
    EXPECT_EQ(FrGetChild(monitor, GM_SK_MONITOR_LAYER + kMonOther), 0u);
    EXPECT_EQ(FrGetChild(warmup, 0x1000001), 0u);
}

// The entries of an effect monitor in child order, as child ids.
std::vector<uint32_t> EffectEntries(FrameId monitor) {
    std::vector<uint32_t> ids;
    for (FrameId c = FrGetRelative(monitor, FR_REL_FIRST_CREATED, 0); c;
         c = FrGetRelative(monitor, FR_REL_NEXT_CREATED, c))
        ids.push_back(FrGetChildId(c));
    return ids;
}

TEST_F(GmSkMonitorFrameTest, EffectEntriesSortByGroupAndCopiesShareOne) {
    const FrameId monitor = Make(GmEffectProc, 74, 200, 52);
    FrSendMsg(monitor, GM_EFFECT_MSG_AGENT, kMonAgent, 0);
    CharCliEffectAdd(kMonAgent, kMonSkill, 5, 501, 0, 0);
    CharCliEffectAdd(kMonAgent, kMonSkill2, 5, 502, 0, 0);
    CharCliEffectAdd(kMonAgent, kMonSkill3, 5, 503, 0, 0);
    // Groups 4, 4, 5: skill 12 goes in front of skill 11.
    const uint32_t e10 = 4 + kMonSkill, e11 = 4 + kMonSkill2, e12 = 4 + kMonSkill3;
    EXPECT_EQ(EffectEntries(monitor), (std::vector<uint32_t>{e10, e12, e11}));
    // The help guide notes the skills seen, but not those of type 8.
    ASSERT_EQ(HelpGuideSkillCount(), 1u);
    EXPECT_EQ(HelpGuideSkillAt(0), kMonSkill2);
    // A second copy of skill 10 renews its entry: it moves behind 12.
    CharCliEffectAdd(kMonAgent, kMonSkill, 9, 504, 0, 0);
    EXPECT_EQ(EffectEntries(monitor), (std::vector<uint32_t>{e12, e10, e11}));
    // Laid out in that order from the top left.
    FrRectUpdateAll();
    FrPoint at{};
    FrGetGeometry(FrGetChild(monitor, e10), &at, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(at.x, 52);
    // Removing one copy keeps the picture, the last removes it.
    CharCliEffectRemove(501);
    EXPECT_NE(FrGetChild(monitor, e10), 0u);
    CharCliEffectRemove(504);
    EXPECT_EQ(FrGetChild(monitor, e10), 0u);
    // Another agent's effects and an upkeep do not show here.
    CharCliEffectAdd(kMonOther, kMonSkill, 5, 505, 0, 0);
    const CharCliUpkeep up{kMonSkill, 0, 7, kMonOther};
    CharCliUpkeepAdd(kMonAgent, &up);
    EXPECT_EQ(EffectEntries(monitor), (std::vector<uint32_t>{e12, e11}));
}

TEST_F(GmSkMonitorFrameTest, UpkeepMonitorShowsUpkeepsUntilTheyEnd) {
    const CharCliUpkeep before{kMonSkill2, 0, 3, kMonOther};
    CharCliUpkeepAdd(kMonAgent, &before);
    const FrameId monitor =
        Make(GmEffectProc, 102, 200, 52, GM_EFFECT_STYLE_UPKEEP | GM_EFFECT_STYLE_KEEP_SIZE);
    FrSendMsg(monitor, GM_EFFECT_MSG_AGENT, kMonAgent, 0);
    const CharCliUpkeep after{kMonSkill, 0, 4, kMonOther};
    CharCliUpkeepAdd(kMonAgent, &after);
    CharCliEffectAdd(kMonAgent, kMonSkill, 5, 501, 0, 0);
    EXPECT_EQ(EffectEntries(monitor),
              (std::vector<uint32_t>{GM_EFFECT_CHILD_UPKEEP + 3, GM_EFFECT_CHILD_UPKEEP + 4}));
    CharCliUpkeepEnd(3);
    EXPECT_EQ(EffectEntries(monitor), (std::vector<uint32_t>{GM_EFFECT_CHILD_UPKEEP + 4}));
    // A new agent starts over from its own upkeeps (none).
    FrSendMsg(monitor, GM_EFFECT_MSG_AGENT, kMonOther, 0);
    EXPECT_TRUE(EffectEntries(monitor).empty());
}

TEST_F(GmSkMonitorFrameTest, EffectBlinksFromTwoSecondsBeforeItsEnd) {
    const FrameId monitor = Make(GmEffectProc, 74, 200, 52);
    FrSendMsg(monitor, GM_EFFECT_MSG_AGENT, kMonAgent, 0);
    CharCliEffectAdd(kMonAgent, kMonSkill, 5, 501, 0, 10.0f);
    const FrameId entry = FrGetChild(monitor, 4 + kMonSkill);
    ASSERT_NE(entry, 0u);
    const FrameId image = FrGetChild(entry, GM_EFFECT_CHILD_IMAGE);
    ASSERT_NE(image, 0u);
    // Ticks of 1/16 s add up exactly: opaque through 8 s, dim just after, bright
    // again after the first interval of 0.25 s.
    auto pass = [](uint32_t ticks) { Tick(0.0625f, ticks); };
    pass(128);
    EXPECT_FLOAT_EQ(FrGetAlpha(image), 1);
    pass(1);
    EXPECT_FLOAT_EQ(FrGetAlpha(image), GM_EFFECT_DIM);
    pass(3);
    EXPECT_FLOAT_EQ(FrGetAlpha(image), GM_EFFECT_DIM);
    pass(2);
    EXPECT_FLOAT_EQ(FrGetAlpha(image), 1);
    // After the end the picture stays dim, still shown until the server ends it.
    pass(40);
    EXPECT_FLOAT_EQ(FrGetAlpha(image), GM_EFFECT_DIM);
    EXPECT_NE(FrGetChild(monitor, 4 + kMonSkill), 0u);
}

TEST_F(GmSkMonitorFrameTest, MoraleEntryShowsTheDifferenceAndGoesAtNeutral) {
    const FrameId monitor = Make(GmEffectProc, 74, 200, 52);
    FrSendMsg(monitor, GM_EFFECT_MSG_AGENT, kMonAgent, 0);
    struct Case {
        uint32_t morale;
        const char16_t* text;
    };
    for (const Case& c : {Case{105, u"+5%"}, Case{90, u"-10%"}, Case{1100, u"+1000%"}}) {
        CharCliAgentSetMorale(kMonAgent, c.morale);
        const FrameId entry = FrGetChild(monitor, GM_EFFECT_CHILD_MORALE);
        ASSERT_NE(entry, 0u) << c.morale;
        Array<char16_t> shown;
        CtlTextGet(FrGetChild(entry, 2), &shown);
        EXPECT_EQ(std::u16string(shown.Data()), c.text);
    }
    CharCliAgentSetMorale(kMonAgent, 100);
    EXPECT_EQ(FrGetChild(monitor, GM_EFFECT_CHILD_MORALE), 0u);
    // The counter entry lives while the counter is not 0, before the effects.
    CharCliEffectAdd(kMonAgent, kMonSkill, 5, 501, 0, 0);
    CharCliAgentSetCounter(kMonAgent, 3);
    EXPECT_EQ(EffectEntries(monitor),
              (std::vector<uint32_t>{GM_EFFECT_CHILD_COUNTER, 4 + kMonSkill}));
    CharCliAgentSetCounter(kMonAgent, 0);
    EXPECT_EQ(FrGetChild(monitor, GM_EFFECT_CHILD_COUNTER), 0u);
}

TEST_F(GmSkMonitorFrameTest, EffectsOfUnknownSkillsFromTheServerAreSkipped) {
    const FrameId monitor = Make(GmEffectProc, 74, 200, 52);
    FrSendMsg(monitor, GM_EFFECT_MSG_AGENT, kMonAgent, 0);
    // As the receive side would pass them on: skill ids past the table, and 0.
    for (uint32_t skill : {3410u, 5000u, 0u}) {
        const CharCliEffect e{skill, 5, 900 + skill, 0, 0, 0};
        FrBroadcast(CHAR_EVENT_EFFECT_ADDED, kMonAgent, reinterpret_cast<FrWord>(&e));
    }
    EXPECT_TRUE(EffectEntries(monitor).empty());
    const CharCliUpkeep bad{3410, 0, 9, 0};
    const FrameId upkeeps = Make(GmEffectProc, 102, 200, 52, GM_EFFECT_STYLE_UPKEEP);
    FrSendMsg(upkeeps, GM_EFFECT_MSG_AGENT, kMonAgent, 0);
    FrBroadcast(CHAR_EVENT_UPKEEP_ADDED, kMonAgent, reinterpret_cast<FrWord>(&bad));
    EXPECT_TRUE(EffectEntries(upkeeps).empty());
}

TEST_F(GmSkMonitorFrameTest, NewEffectPopsThenShowsItsPicture) {
    const FrameId monitor = Make(GmEffectProc, 74, 200, 52);
    FrSendMsg(monitor, GM_EFFECT_MSG_AGENT, kMonAgent, 0);
    CharCliEffectAdd(kMonAgent, kMonSkill, 5, 501, 0, 0);
    const FrameId entry = FrGetChild(monitor, 4 + kMonSkill);
    ASSERT_NE(entry, 0u);
    const FrameId image = FrGetChild(entry, GM_EFFECT_CHILD_IMAGE);
    // The pop plays over the hidden picture for 0.5 s, then goes.
    ASSERT_NE(FrGetChild(entry, GM_EFFECT_CHILD_FLOATER), 0u);
    EXPECT_FALSE(FrIsShown(image));
    Tick(0.125f, 3);
    EXPECT_NE(FrGetChild(entry, GM_EFFECT_CHILD_FLOATER), 0u);
    Tick(0.125f, 1);
    EXPECT_EQ(FrGetChild(entry, GM_EFFECT_CHILD_FLOATER), 0u);
    EXPECT_TRUE(FrIsShown(image));
}

// The damage monitor's rows in list order as {total, skill}.
std::vector<std::pair<uint32_t, uint32_t>> DmgRows(FrameId monitor) {
    std::vector<std::pair<uint32_t, uint32_t>> rows;
    const FrameId list = FrGetChild(monitor, GM_DMG_CHILD_LIST);
    for (FrameId c = FrGetRelative(list, FR_REL_FIRST_CREATED, 0); c;
         c = FrGetRelative(list, FR_REL_NEXT_CREATED, c)) {
        uint32_t out[2] = {};
        FrSendMsg(c, GM_DMG_ROW_GET, reinterpret_cast<FrWord>(out), 0);
        rows.emplace_back(out[0], out[1]);
    }
    return rows;
}
void DmgHit(uint32_t damage, uint32_t skill) {
    const uint32_t words[2] = {damage, skill};
    FrBroadcast(GM_DMG_EVENT_HIT, reinterpret_cast<FrWord>(words), 2);
    FrRectUpdateAll();
}
void DmgUpdate(float seconds, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        FrMsgBroadcastSystem(FR_MSG_UPDATE, reinterpret_cast<FrWord>(&seconds), 0);
}
using DmgList = std::vector<std::pair<uint32_t, uint32_t>>;

TEST_F(GmSkMonitorFrameTest, DamageRowsCountRepeatedHitsAndReuseTheLongestIdle) {
    FrameId monitor = Make(GmDmgMonitorProc, 14, 300, 10);
    const float row = GmDmgRowHeight(FrGetFontHeight(monitor));
    FrSetPosition(monitor, {0, 0}, {300, 2 * row});
    FrRectUpdateAll();
    // Skill 0 is no hit; three hits of one skill keep one row with their total.
    DmgHit(50, 0);
    EXPECT_TRUE(DmgRows(monitor).empty());
    DmgHit(10, kMonSkill);
    DmgHit(20, kMonSkill);
    DmgHit(30, kMonSkill);
    EXPECT_EQ(DmgRows(monitor), (DmgList{{60, kMonSkill}}));
    const FrameId list = FrGetChild(monitor, GM_DMG_CHILD_LIST);
    const FrameId first = FrGetRelative(list, FR_REL_FIRST_CREATED, 0);
    EXPECT_TRUE(FrIsShown(FrGetChild(first, GM_DMG_ROW_COUNT)));
    // Room for two rows: a third skill replaces the row idle the longest.
    DmgUpdate(1, 2);
    DmgHit(5, kMonSkill2);
    DmgUpdate(1, 1);
    DmgHit(7, kMonSkill3);
    EXPECT_EQ(DmgRows(monitor), (DmgList{{7, kMonSkill3}, {5, kMonSkill2}}));
    // The reused row starts over: its count is hidden again.
    EXPECT_FALSE(FrIsShown(FrGetChild(first, GM_DMG_ROW_COUNT)));
}

TEST_F(GmSkMonitorFrameTest, DamageRowFadesAfterItsTimeAndIsFreeAgain) {
    FrameId monitor = Make(GmDmgMonitorProc, 14, 300, 10);
    const float row = GmDmgRowHeight(FrGetFontHeight(monitor));
    FrSetPosition(monitor, {0, 0}, {300, 3 * row});
    FrRectUpdateAll();
    DmgHit(10, kMonSkill);
    // 4.7 s idle: still fully shown after a frame pass.
    DmgUpdate(0.1f, 47);
    Pass(0.5f);
    DmgUpdate(0.01f, 1);
    EXPECT_EQ(DmgRows(monitor), (DmgList{{10, kMonSkill}}));
    // Past 4.75 s it fades over 0.25 s and its skill is let go.
    DmgUpdate(0.1f, 1);
    Pass(0.5f);
    DmgUpdate(0.01f, 1);
    EXPECT_EQ(DmgRows(monitor), (DmgList{{10, 0}}));
    // The next skill takes the free row instead of a new one.
    DmgHit(4, kMonSkill2);
    EXPECT_EQ(DmgRows(monitor), (DmgList{{4, kMonSkill2}}));
}

TEST_F(GmSkMonitorFrameTest, DamageMonitorShrinkKeepsOneRowMoreThanItsCapacity) {
    FrameId monitor = Make(GmDmgMonitorProc, 14, 300, 10);
    const float row = GmDmgRowHeight(FrGetFontHeight(monitor));
    FrSetPosition(monitor, {0, 0}, {300, 5 * row});
    FrRectUpdateAll();
    for (uint32_t s = 10; s < 15; ++s) DmgHit(s, s);
    ASSERT_EQ(DmgRows(monitor).size(), 5u);
    // Capacity 2 keeps the first three rows; a new skill reuses one of them.
    FrSetPosition(monitor, {0, 0}, {300, 2 * row});
    FrRectUpdateAll();
    EXPECT_EQ(DmgRows(monitor), (DmgList{{10, 10}, {11, 11}, {12, 12}}));
    DmgHit(1, 20);
    EXPECT_EQ(DmgRows(monitor).size(), 3u);
}

// The blurb's lines as {has a shown bullet, has a bullet} pairs.
std::vector<std::pair<bool, bool>> BlurbLines(FrameId blurb) {
    std::vector<std::pair<bool, bool>> lines;
    const FrameId list = FrGetChild(blurb, GM_BLURB_CHILD_LIST);
    for (FrameId c = FrGetRelative(list, FR_REL_FIRST_CREATED, 0); c;
         c = FrGetRelative(list, FR_REL_NEXT_CREATED, c)) {
        const FrameId b = FrGetChild(c, GM_BLURB_LINE_BULLET);
        lines.emplace_back(b && FrIsVisible(b), b != 0);
    }
    return lines;
}
using BlurbList = std::vector<std::pair<bool, bool>>;

TEST_F(GmSkMonitorFrameTest, BlurbListsNoticesAndShowsThroughItsQueue) {
    uint32_t priority = 0;
    const FrameId queue =
        FrCreate(m_parent, 0, 93, UiFrameQueue, reinterpret_cast<FrWord>(&priority), nullptr);
    FrSetPosition(queue, {0, 0}, {400, 300});
    UiPlacementChild content{0, 1, GmBlurbProc, 0};
    FrameId blurb = 0;
    FrSendMsg(queue, UI_QUEUE_ADD, reinterpret_cast<FrWord>(&content),
              reinterpret_cast<FrWord>(&blurb));
    ASSERT_NE(blurb, 0u);
    // Nothing to show: it leaves the queue's turn.
    FrTimerTick(0.1f);
    EXPECT_NE(UiFrameQueueGetCurrent(), blurb);
    // A header and two items: the first line has no bullet, the header none at all.
    CharCliNoticePost(TextEncodeId(4), 1);
    CharCliNoticePost(TextEncodeId(4), 0);
    CharCliNoticePost(TextEncodeId(4), 0);
    EXPECT_EQ(BlurbLines(blurb), (BlurbList{{false, false}, {true, true}, {true, true}}));
    EXPECT_EQ(UiFrameQueueGetCurrent(), blurb);
    // A line that clears replaces them all, and starts a list without a bullet.
    CharCliNoticePost(TextEncodeId(4), 2);
    EXPECT_EQ(BlurbLines(blurb), (BlurbList{{false, true}}));
    // Left alone it gives up its turn after 21 s.
    FrTimerTick(20.5f);
    EXPECT_EQ(UiFrameQueueGetCurrent(), blurb);
    FrTimerTick(1.0f);
    EXPECT_NE(UiFrameQueueGetCurrent(), blurb);
    // Cleared notices: the next line starts a new list.
    CharCliNoticeClear();
    CharCliNoticePost(TextEncodeId(4), 0);
    EXPECT_EQ(BlurbLines(blurb), (BlurbList{{false, true}}));
}

TEST_F(GmSkMonitorFrameTest, SkillPictureRebuildsItsModelAfterTheSkillChanges) {
    // The effect monitor's pictures change skill and look while painted.
    const FrameId image = Make(GmCtlSkImageProc, 8, 52, 52);
    FrSendMsg(image, GM_SK_IMAGE_SKILL, kMonSkill, 0);
    Pass(0.2f);
    FrSendMsg(image, GM_SK_IMAGE_SKILL, kMonSkill2, 0);
    Pass(0.2f);
    FrSendMsg(image, GM_SK_IMAGE_GREYED, 1, 0);
    Pass(0.2f);
    // The model handed out is the new one's, alive.
    uint32_t out[8] = {};
    FrSendMsg(image, GM_SK_IMAGE_GET_MODEL, reinterpret_cast<FrWord>(out), 0);
    HGrModel model = nullptr;
    std::memcpy(&model, out, sizeof model);
    ASSERT_NE(model, nullptr);
    HandleCloseSafe(model);
}

}  // namespace
