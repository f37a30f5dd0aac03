// The hero command panel: its behaviour and attack buttons send the hero's
// orders to the game server, and the attack button's state follows the hero.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "CommanderTarget.h"
#include "Base/rtl/Array.h"
#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Av/AvCharData.h"
#include "Engine/Agent/Agent.h"
#include "Products/Zv/Av/AvSelect.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Gm/GmAgentIcon.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Gm/GmContext.h"
#include "Products/Zv/Gm/GmHeroCommander.h"
#include "Products/Zv/Sk/GmEffect.h"
#include "Products/Zv/Sk/GmSkBar.h"
#include "Products/Zv/Win/GmAgentCommander.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstChar.h"
#include "client/game/ConstText.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"

namespace {

// The hero's id (9) and its agent (40) differ on purpose: the orders carry the agent, so a message
// built from the hero id fails the comparisons.
constexpr uint32_t kCmdPlayerAgent = 3, kCmdHeroAgent = 40, kCmdHeroId = 9, kCmdFoe = 88;
// One entry per message, its number first. Comparing the whole list also proves that nothing else
// was sent, so tests that loop clear it on each pass.
std::vector<std::vector<uintptr_t>> g_cmdSent;

class GmAgentCommanderTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        g_cmdSent.clear();
        // Timers set through these hooks never fire and their clock stays at 0, so no test depends
        // on real time.
        PrHooks ph{};
        ph.timerSet = [](uint32_t, float) {};
        ph.timerKill = [](uint32_t) {};
        ph.timeNowMs = [] { return 0u; };
        PrSetHooks(&ph);
        PrLoad();
        GmContextCreate();
        CharCliInit();
        CharCliSetControlled(kCmdPlayerAgent, 1);
        // Instance type 1 lets the attack button be enabled. The click test relies on this
        // setting, since type 0 disables the button even for a hero with a target.
        CharCliSetInstanceType(1);
        TimeSetContextTime(1000, 1);
        AgWorldShutdown();
        AvInit();
        // The words are copied into the record, so the sender's array need not outlive the call.
        CharMsgSetSender([](const uintptr_t* words, uint32_t count) {
            g_cmdSent.emplace_back(words, words + count);
        });
    }
    // The sender goes first, so nothing sent while the rest shuts down is recorded. The hooks stay
    // set until PrUnload has run.
    void TearDown() override {
        CharMsgSetSender(nullptr);
        AvShutdown();
        AgWorldShutdown();
        CharCliShutdown();
        GmContextDestroy();
        PrUnload();
        PrSetHooks(nullptr);
        ControlTextTest::TearDown();
    }
    // Makes hero 9 active with agent 40. words[0] is the hero's own target, 0 for none; tests call
    // this again to switch the state.
    static void Hero(uint32_t target, uint32_t behaviour = 0) {
        CharCliActiveHero h{};
        h.heroId = kCmdHeroId;
        h.agentId = kCmdHeroAgent;
        h.behaviour = behaviour;
        h.words[0] = target;
        CharCliHeroSetActive(&h);
        GmHeroCommanderFindOrAdd(kCmdHeroId);
    }
    // The panel is made without an agent and learns it from the message. State it should show is
    // set up before this call, which also paints it.
    FrameId Panel(uint32_t agent) {
        const FrameId p = Make(GmAgentCommander, 0, 300, 400);
        FrSendMsg(p, GM_AGENT_COMMANDER_MSG_AGENT, agent, 0);
        Paint();
        return p;
    }
    // The press and the release fall on the same point of the frame; the last argument is 1 for
    // the press and 0 for the release.
    static void Click(FrameId f) {
        Mouse(f, FR_MSG_MOUSE_DOWN, 5, 5, 0, 1);
        Mouse(f, FR_MSG_MOUSE_UP, 5, 5, 0, 0);
    }
};

TEST_F(GmAgentCommanderTest, BehaviourButtonsSendTheirBehaviourForTheHero) {
    Hero(0);
    const FrameId p = Panel(kCmdHeroAgent);
    // A behaviour button's child id is also the behaviour it sends: button 2 gives {0x18, 40, 2}.
    // The hero already follows behaviour 0, and button 0 still sends its order.
    for (uint32_t b = 0; b < 3; ++b) {
        g_cmdSent.clear();
        Click(FrGetChild(p, b));
        EXPECT_EQ(g_cmdSent, (std::vector<std::vector<uintptr_t>>{{0x18, kCmdHeroAgent, b}})) << b;
    }
}

// Cells 2b and 2b + 1: the lit one is the behaviour the hero follows.
TEST_F(GmAgentCommanderTest, BehaviourButtonsLightTheHerosBehaviour) {
    // With behaviour 2, button 2 shows 2 * 2 + 1 = 5, while buttons 0 and 1 show their unlit cells
    // 0 and 2.
    Hero(0, 2);
    EXPECT_EQ(GmAgentCommanderBehaviourImage(kCmdHeroAgent, 0), 0u);
    EXPECT_EQ(GmAgentCommanderBehaviourImage(kCmdHeroAgent, 1), 2u);
    EXPECT_EQ(GmAgentCommanderBehaviourImage(kCmdHeroAgent, 2), 5u);
    Hero(0, 0);
    EXPECT_EQ(GmAgentCommanderBehaviourImage(kCmdHeroAgent, 0), 1u);
    EXPECT_EQ(GmAgentCommanderBehaviourImage(kCmdHeroAgent, 2), 4u);
    // The player's own agent is no active hero: nothing is lit.
    EXPECT_EQ(GmAgentCommanderBehaviourImage(kCmdPlayerAgent, 0), 0u);
}

// The caption's tag (parameter 10 of 50497): text 826 with both short profession
// names and the level, or 825 with the primary's alone.
TEST_F(GmAgentCommanderTest, CaptionTagNamesProfessionsAndLevel) {
    // The tag is built from this record alone; neither an active hero nor a character view is set
    // up here.
    IAgentView::CCharData* d = AvCharDataGet(kCmdHeroAgent);
    d->level = 12;
    d->primaryProfession = 3;
    d->secondaryProfession = 6;
    Array<char16_t> a, b, expected, tag;
    // Each name needs its own buffer: both texts must still exist when the format reads them, and
    // C++ does not fix the order in which arguments are evaluated.
    TextBufSetFmt(expected, 826, TEXT_PARAM_TEXT1,
                  TextBufSetId(a, ConstCharGetProfessionShortName(3)), TEXT_PARAM_TEXT2,
                  TextBufSetId(b, ConstCharGetProfessionShortName(6)), TEXT_PARAM_NUM1, 12,
                  TEXT_PARAM_END);
    EXPECT_EQ(std::u16string(GmAgentIconTag(kCmdHeroAgent, tag)), std::u16string(expected.Data()));
    d->secondaryProfession = 0;
    TextBufSetFmt(expected, 825, TEXT_PARAM_TEXT1,
                  TextBufSetId(a, ConstCharGetProfessionShortName(3)), TEXT_PARAM_NUM1, 12,
                  TEXT_PARAM_END);
    EXPECT_EQ(std::u16string(GmAgentIconTag(kCmdHeroAgent, tag)), std::u16string(expected.Data()));
    // Releases the record filled above; d must not be used after this.
    AvCharDataShutdown();
}

TEST_F(GmAgentCommanderTest, ButtonsOfAnAgentThatIsNoActiveHeroSendNothing) {
    // Hero() is not called, so agent 40 has a panel but no active hero behind it.
    const FrameId p = Panel(kCmdHeroAgent);
    Click(FrGetChild(p, 1));
    Click(FrGetChild(p, GM_AGENT_COMMANDER_CHILD_ATTACK));
    EXPECT_TRUE(g_cmdSent.empty());
}

TEST_F(GmAgentCommanderTest, AttackButtonClicks) {
    struct Case {
        uint32_t heroTarget, playerTarget, bundleAgent;
        std::vector<uintptr_t> sent;
    };
    // The rows give the precedence: a bundle outranks the hero's target, which outranks the
    // player's. The last row has all three set and still expects the drop order.
    const Case cases[] = {
        // A hero with a target stops, even with a hostile target selected.
        {77, kCmdFoe, 0, {0x19, kCmdHeroAgent, 0}},
        // Without a target it takes the player's.
        {0, kCmdFoe, 0, {0x19, kCmdHeroAgent, kCmdFoe}},
        // A hero carrying a bundle is told to drop it.
        {77, kCmdFoe, kCmdHeroAgent, {0x1A, kCmdHeroAgent}},
    };
    for (const Case& c : cases) {
        g_cmdSent.clear();
        Hero(c.heroTarget);
        // The helper's own ASSERTs return only from the helper; this wrapper ends the test too.
        ASSERT_NO_FATAL_FAILURE(CommanderTestTarget(c.playerTarget));
        // Allegiance 3 counts as hostile. With a friendly target the button would be disabled and
        // the second row would send nothing.
        CharCliAgentSetAllegiance(kCmdFoe, 3);
        // bundleAgent only says whether there is a bundle; the item is 0x55 either way, and 0
        // takes away one left from an earlier pass.
        CharCliSetBundle(kCmdHeroAgent, c.bundleAgent ? 0x55 : 0);
        const FrameId p = Panel(kCmdHeroAgent);
        Click(FrGetChild(p, GM_AGENT_COMMANDER_CHILD_ATTACK));
        EXPECT_EQ(g_cmdSent, (std::vector<std::vector<uintptr_t>>{c.sent})) << c.heroTarget;
        FrDestroy(p);
    }
}

// Item names reach the text store as literals (text 8 with the string).
ConstEncodedText pCmdEncode(uint32_t id, const ConstTextParam* p, uint32_t n) {
    // Handles just the single string parameter that an item name needs; any other call yields the
    // bare text id without its parameters.
    if (n == 1 && p[0].tag == TEXT_PARAM_STR1 && p[0].string)
        return TextEncodeFmt(id, TEXT_PARAM_STR1, p[0].string, TEXT_PARAM_END);
    return TextEncodeId(id);
}

// With a bundle the tip is text 57912: parameter 10 the hero's name, 11 the bundle's.
TEST_F(GmAgentCommanderTest, AttackTipNamesTheBundle) {
    constexpr uint32_t kBundle = 0x55;
    ItCliItemInfo item{};
    item.id = kBundle;
    item.quantity = 1;
    item.complete = 1;
    ItCliItemSet(&item);
    ItemNameSet(kBundle, u"Relic");
    // Static, so the table stays valid however long its address is kept; it is unset again at the
    // end of the test.
    static const ConstTextServices kCmdText{pCmdEncode, nullptr};
    ConstTextSetServices(&kCmdText);
    Hero(0);
    CharCliSetBundle(kCmdHeroAgent, kBundle);
    const FrameId p = Panel(kCmdHeroAgent);
    // Copied into a string of its own, so later name and text calls cannot change it before the
    // comparison.
    const std::u16string bundleName(ItCliItemGetName(kBundle, 0, 0));
    const char16_t* hero = CharCliAgentGetName(kCmdHeroAgent);
    const std::u16string expected(TextEncodeFmt(57912, TEXT_PARAM_TEXT1, hero ? hero : u"",
                                                TEXT_PARAM_TEXT2, bundleName.c_str(),
                                                TEXT_PARAM_END));
    FrTipHover(FrGetChild(p, GM_AGENT_COMMANDER_CHILD_ATTACK));
    const FrameId tip = FrTipGetFrame();
    ASSERT_NE(tip, 0u);
    Array<char16_t> shown;
    // The tip is compared in encoded form, so the test needs no decoded strings for text 57912.
    FrSendMsg(FrGetChild(tip, 0), CTLTEXTML_GETENCODED, 0, reinterpret_cast<FrWord>(&shown));
    ASSERT_GT(shown.Count(), 0u);
    EXPECT_EQ(std::u16string(shown.Data()), expected);
    // Ends the hover before the text services and item data behind the tip are taken away.
    FrTipHover(0);
    ConstTextSetServices(nullptr);
    ItemNameShutdown();
    ItCliShutdown();
}

TEST_F(GmAgentCommanderTest, AttackButtonEnabledOnlyInAnExplorableWithSomethingToDo) {
    struct Case {
        uint32_t instance, heroTarget, playerTarget, allegiance, bundle;
        bool enabled;
        uint32_t image;  // 0 idle, 1 the hero has a target, 2 disabled, 3 a bundle
    };
    // The first row selects agent 88 and so creates its view; later rows that target it find that
    // view and only change the allegiance.
    const Case cases[] = {
        {0, 77, kCmdFoe, 3, 0, false, 2},  // an outpost
        {1, 77, 0, 0, 0, true, 1},         // the hero has a target
        {1, 0, 0, 0, 0, false, 2},         // nothing targeted
        {1, 0, kCmdFoe, 1, 0, false, 2},   // a friendly target
        {1, 0, kCmdFoe, 2, 0, true, 0},    // hostile targets
        {1, 0, kCmdFoe, 3, 0, true, 0},
        {1, 77, 0, 0, 0x55, true, 3},  // a bundle to drop, even with a target
    };
    for (const Case& c : cases) {
        CharCliSetInstanceType(c.instance);
        Hero(c.heroTarget);
        ASSERT_NO_FATAL_FAILURE(CommanderTestTarget(c.playerTarget));
        CharCliAgentSetAllegiance(kCmdFoe, c.allegiance);
        CharCliSetBundle(kCmdHeroAgent, c.bundle);
        // The rule is checked twice, by the function itself and below by the state of a button in
        // a newly made panel.
        EXPECT_EQ(GmAgentCommanderAttackEnabled(kCmdHeroAgent), c.enabled)
            << c.instance << " " << c.heroTarget << " " << c.allegiance << " " << c.bundle;
        const FrameId p = Panel(kCmdHeroAgent);
        EXPECT_EQ(FrIsEnabled(FrGetChild(p, GM_AGENT_COMMANDER_CHILD_ATTACK)) != 0, c.enabled);
        // The image function takes the enabled state as an argument. With a bundle and a target it
        // gives 3, not 1.
        EXPECT_EQ(GmAgentCommanderAttackImage(kCmdHeroAgent, c.enabled), c.image)
            << c.instance << " " << c.heroTarget << " " << c.allegiance << " " << c.bundle;
        FrDestroy(p);
    }
    EXPECT_FALSE(GmAgentCommanderAttackEnabled(kCmdPlayerAgent));  // no active hero
}

std::vector<std::pair<uint32_t, uint32_t>> g_cmdEvents;
// Records the two events with the agent in w, then passes every message on, these included, to the
// default handling.
uint32_t pCmdWatcher(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == GM_EVENT_COMMANDER_OPENED || msg->msgId == GM_EVENT_COMMANDER_CLOSED)
        g_cmdEvents.emplace_back(msg->msgId, uint32_t(w));
    return FrDefProc(msg, w, l);
}

TEST_F(GmAgentCommanderTest, APanelReportsItsAgentAndAnswersWhetherItIsOpen) {
    g_cmdEvents.clear();
    // The watcher subscribes before the panel exists, because the opened event comes as soon as
    // the panel is given its agent.
    const FrameId watcher = Make(pCmdWatcher, 1, 10, 10);
    FrSubscribe(watcher, GM_EVENT_COMMANDER_OPENED);
    FrSubscribe(watcher, GM_EVENT_COMMANDER_CLOSED);
    Hero(0);
    const FrameId p = Panel(kCmdHeroAgent);
    FrSendMsg(p, GM_AGENT_COMMANDER_MSG_AGENT, kCmdHeroAgent, 0);  // the same agent: no event
    // The broadcast carries the address of open, and a panel answers only for its own agent: 40
    // sets it to 1, while 88 leaves the initial 0.
    for (const uint32_t agent : {kCmdHeroAgent, kCmdFoe}) {
        uint32_t open = 0;
        FrBroadcast(GM_EVENT_COMMANDER_IS_OPEN, agent, reinterpret_cast<FrWord>(&open));
        EXPECT_EQ(open, agent == kCmdHeroAgent ? 1u : 0u) << agent;
    }
    // Closed here so that the closed event arrives before the list is compared; the comparison
    // also fixes the order and shows that the repeated agent message added nothing.
    FrClose(p);
    EXPECT_EQ(g_cmdEvents, (std::vector<std::pair<uint32_t, uint32_t>>{
                               {GM_EVENT_COMMANDER_OPENED, kCmdHeroAgent},
                               {GM_EVENT_COMMANDER_CLOSED, kCmdHeroAgent}}));
}

// The panel holds the skill UI's skill bar and its two effect monitors; the
// monitors' cells follow the skill bar's height (the upkeep one at most 26),
// read as the address of an f32.
TEST_F(GmAgentCommanderTest, TheSkillBarAndMonitorsAreTheSkillUIsWithCellsOfTheBarsHeight) {
    Hero(0);
    const FrameId p = Panel(kCmdHeroAgent);
    const FrameId skills = FrGetChild(p, GM_AGENT_COMMANDER_CHILD_SKILLS);
    ASSERT_TRUE(FrHasHandler(skills, GmSkBarProc));
    FrSize bar{};
    FrGetGeometry(skills, nullptr, &bar, nullptr, nullptr);
    // A zero height would make the checks below pass even if a monitor never answered, since c
    // starts at 0.
    ASSERT_GT(bar.height, 0.0f);
    const auto cell = [&](uint32_t child) {
        const FrameId monitor = FrGetChild(p, child);
        EXPECT_TRUE(FrHasHandler(monitor, GmEffectProc)) << child;
        float c = 0;
        FrSendMsg(monitor, GM_EFFECT_MSG_GET_CELL, 0, reinterpret_cast<FrWord>(&c));
        return c;
    };
    EXPECT_FLOAT_EQ(cell(GM_AGENT_COMMANDER_CHILD_EFFECTS), bar.height);
    // A bar 40 high would give effect cells of 40 and upkeep cells of 26; a bar 20 high gives 20
    // for both.
    EXPECT_FLOAT_EQ(cell(GM_AGENT_COMMANDER_CHILD_UPKEEP), std::min(26.0f, bar.height));
    FrClose(p);
}

}  // namespace
