// The skill list's groups under each sort method, the option sets of its
// drop-downs and the memory of which groups the player opened, over a
// constant table built here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConstTableFixture.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmContext.h"
#include "Products/Zv/Gm/GmViewSkillCalls.h"
#include "Products/Zv/Sk/GmCtlSkList.h"
#include "Products/Zv/Sk/GmCtlSkListContext.h"
#include "Products/Zv/Sk/GmSkHelpers.h"
#include "Products/Zv/Ui/Controls/UiCtlDropMenu.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Base/rtl/Time.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"
#include "client/game/ConstChar.h"
#include "client/game/ConstSkill.h"
#include "client/game/ConstTable.h"
#include "client/game/MsCli.h"

namespace {

std::vector<GmSkListGroupState>& SkListStates() {
    static std::vector<GmSkListGroupState> states;
    return states;
}

uint32_t SkListStateProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == GM_SKLIST_EVENT_GROUP_STATE)
        SkListStates().push_back(*reinterpret_cast<const GmSkListGroupState*>(w));
    return FrDefProc(msg, w, l);
}

std::u16string SkListText(EncodedText t) { return t ? std::u16string(t) : std::u16string(); }

class GmCtlSkListTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        SkListStates().clear();
        GmCtlSkListContextCreate();
        // The type texts read the preferences, which stamp changes with the context's time.
        TimeSetContextTime(1000, TimeSecondsToFileTime(730900800));
        PrUnload();
        PrLoad();
    }
    void TearDown() override {
        GmCtlSkListContextDestroy();
        PrUnload();
        CharCliShutdown();
        MsCliShutdown();
        ConstTableReset();
        ControlTextTest::TearDown();
    }
    uint32_t* Row(uint32_t s) { return &skills.words[s * 40]; }
    void SetByte(uint32_t s, uint32_t byte, uint8_t v) {
        uint32_t& w = Row(s)[byte / 4];
        const uint32_t shift = 8 * (byte % 4);
        w = (w & ~(0xFFu << shift)) | (uint32_t{v} << shift);
    }
    // A skill of no attribute and no title unless set after.
    void Plain(uint32_t s) {
        SetByte(s, 41, 51);
        SetByte(s, 42, 48);
    }
    void Load() {
        const std::vector<uint8_t> file = MakeTableFile({skills, attributes});
        ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
    }
    struct Group {
        uint32_t key, sortValue;
        std::u16string title;
    };
    static Group Of(uint32_t method, uint32_t skill, uint32_t agent = 0) {
        Group g{};
        EncodedText title = nullptr;
        GmCtlSkListGroupKey(method, skill, agent, &g.key, &g.sortValue, &title);
        g.title = SkListText(title);
        return g;
    }
    void Listen() {
        const FrameId f = Make(SkListStateProc, 0, 10, 10);
        FrSubscribe(f, GM_SKLIST_EVENT_GROUP_STATE);
    }
    TableChunk skills = ZeroTable("SKIL", 40, 3410);
    TableChunk attributes = ZeroTable("ATTR", 3, 51);
};

TEST_F(GmCtlSkListTest, AttributeMethodPutsAttributesThenTitlesThenTheRest) {
    // Skill 1: attribute 7 (name text 7007); skill 2: title track 3; skill 3: neither.
    Plain(1);
    SetByte(1, 41, 7);
    attributes.words[7 * 3] = 7007;
    Plain(2);
    SetByte(2, 42, 3);
    Plain(3);
    Load();
    const Group a = Of(GM_SKLIST_SORT_ATTRIBUTE, 1), t = Of(GM_SKLIST_SORT_ATTRIBUTE, 2),
                n = Of(GM_SKLIST_SORT_ATTRIBUTE, 3);
    EXPECT_EQ(a.key, 7u);
    EXPECT_EQ(a.sortValue, 0u);
    EXPECT_EQ(a.title, SkListText(TextEncodeId(7007)));
    EXPECT_EQ(t.key, 52u + 3u);
    EXPECT_EQ(t.sortValue, 1u);
    EXPECT_EQ(t.title, SkListText(TextEncodeId(ConstTitleGet(3)[1])));
    EXPECT_EQ(n.key, 51u);
    EXPECT_EQ(n.sortValue, 2u);
    EXPECT_EQ(n.title, SkListText(TextEncodeId(886)));
}

TEST_F(GmCtlSkListTest, CostEliteRechargeAndChapterGroups) {
    // Skill 1: energy index 12 (25 energy); skill 2: 26 adrenaline (two strikes,
    // 26 / 25 rounded up); skill 3: 25 adrenaline, one strike; skill 4: no cost.
    SetByte(1, 53, 12);
    SetByte(2, 56, 26);
    SetByte(3, 56, 25);
    Row(5)[4] = CONST_SKILL_FLAG_ELITE;
    Row(6)[19] = 0x7FFFFFFF;
    Row(7)[19] = 20;
    SetByte(8, 8, 3);
    Load();
    struct Case {
        uint32_t method, skill, key, sortValue;
        std::u16string title;
    };
    const Case cases[] = {
        {GM_SKLIST_SORT_COST, 1, 0x20019, 0x20019,
         SkListText(TextEncodeFmt(58916, TEXT_PARAM_NUM1, 25, TEXT_PARAM_END))},
        {GM_SKLIST_SORT_COST, 2, 0x10002, 0x10002,
         SkListText(TextEncodeFmt(58915, TEXT_PARAM_NUM1, 2, TEXT_PARAM_END))},
        {GM_SKLIST_SORT_COST, 3, 0x10001, 0x10001,
         SkListText(TextEncodeFmt(58915, TEXT_PARAM_NUM1, 1, TEXT_PARAM_END))},
        {GM_SKLIST_SORT_COST, 4, 0, 0, SkListText(TextEncodeId(892))},
        {GM_SKLIST_SORT_ELITE, 5, 0, 0, SkListText(TextEncodeId(59869))},
        {GM_SKLIST_SORT_ELITE, 4, 1, 1, SkListText(TextEncodeId(59870))},
        {GM_SKLIST_SORT_RECHARGE, 4, 0, 0, SkListText(TextEncodeId(58917))},
        {GM_SKLIST_SORT_RECHARGE, 6, 0x7FFFFFFF, 0x7FFFFFFF, SkListText(TextEncodeId(58918))},
        {GM_SKLIST_SORT_RECHARGE, 7, 20, 20,
         SkListText(TextEncodeFmt(58919, TEXT_PARAM_NUM1, 20, TEXT_PARAM_END))},
        {GM_SKLIST_SORT_CHAPTER, 4, 0, 0, SkListText(TextEncodeId(888))},
        {GM_SKLIST_SORT_CHAPTER, 8, 3, 3, SkListText(TextEncodeId(40926))},
    };
    for (const Case& c : cases) {
        const Group g = Of(c.method, c.skill);
        EXPECT_EQ(g.key, c.key) << c.method << "/" << c.skill;
        EXPECT_EQ(g.sortValue, c.sortValue) << c.method << "/" << c.skill;
        EXPECT_EQ(g.title, c.title) << c.method << "/" << c.skill;
    }
}

TEST_F(GmCtlSkListTest, TypeKeyPacksTheTypeWithItsExtras) {
    // Packed ((((extra2 << 12) + extra1) << 8) + type) << 8) + third, computed
    // apart in Python; the defaults are extra2 4, extra1 0, third 11.
    Row(1)[3] = 4;
    Row(2)[3] = 16;  // folded into 10
    Row(3)[3] = 6;
    Row(3)[4] = 1u << 23;  // extra1 1
    Row(4)[3] = 14;
    Row(4)[9] = 8;      // attack compatibility as extra1
    SetByte(4, 48, 2);  // combo state as extra2
    Row(5)[3] = 22;
    SetByte(5, 40, 9);  // profession as third
    Load();
    EXPECT_EQ(Of(GM_SKLIST_SORT_TYPE, 1).key, 0x4000040Bu);
    EXPECT_EQ(Of(GM_SKLIST_SORT_TYPE, 2).key, 0x40000A0Bu);
    EXPECT_EQ(Of(GM_SKLIST_SORT_TYPE, 3).key, 0x4001060Bu);
    EXPECT_EQ(Of(GM_SKLIST_SORT_TYPE, 4).key, 0x20080E0Bu);
    EXPECT_EQ(Of(GM_SKLIST_SORT_TYPE, 5).key, 0x40001609u);
    EXPECT_EQ(Of(GM_SKLIST_SORT_TYPE, 4).sortValue, 0u);
    EXPECT_EQ(Of(GM_SKLIST_SORT_TYPE, 1).title, SkListText(GmSkGetTypeText(1)));
}

TEST_F(GmCtlSkListTest, ProfessionGroupsFollowTheAgentsProfessions) {
    for (uint32_t s = 1; s <= 4; ++s) SetByte(s, 40, uint8_t(s == 4 ? 0 : s + 2));  // 3, 4, 5, none
    Load();
    // Agent 60 of player 9: primary 3, secondary 4.
    CharCliPlayerSet(9, 60, u"A");
    CharCliPlayerGetRow(9)->words[5] = 3;
    CharCliPlayerGetRow(9)->words[6] = 4;
    struct Case {
        uint32_t skill, agent, key, sortValue, title;
    };
    const Case cases[] = {
        {1, 60, 3, 1, 57820}, {2, 60, 4, 2, 57822}, {3, 60, 5, 3, 57819},
        {4, 60, 0, 0, 57818}, {4, 0, 0, 0, 57818},
    };
    for (const Case& c : cases) {
        const Group g = Of(GM_SKLIST_SORT_PROFESSION, c.skill, c.agent);
        EXPECT_EQ(g.key, c.key) << c.skill;
        EXPECT_EQ(g.sortValue, c.sortValue) << c.skill;
        EXPECT_EQ(g.title, SkListText(TextEncodeId(c.title))) << c.skill;
    }
    // Without an agent each profession is its own group, titled with its name.
    const Group none = Of(GM_SKLIST_SORT_PROFESSION, 1, 0);
    EXPECT_EQ(none.sortValue, 4u);
    EXPECT_EQ(none.title, SkListText(TextEncodeFmt(57821, TEXT_PARAM_TEXT1,
                                                   TextEncodeId(ConstCharGetProfessionName(3)),
                                                   TEXT_PARAM_END)));
}

TEST_F(GmCtlSkListTest, ActivationGroupsByMilliseconds) {
    Row(1)[15] = ConstFloatBits(0.75f);
    Row(2)[15] = ConstFloatBits(-1.0f);
    Load();
    EXPECT_EQ(Of(GM_SKLIST_SORT_ACTIVATION, 1).key, 750u);
    EXPECT_EQ(Of(GM_SKLIST_SORT_ACTIVATION, 1).title,
              SkListText(TextEncodeFmt(58921, TEXT_PARAM_TEXT1, GmSkFormatQuarters(0.75f),
                                       TEXT_PARAM_END)));
    EXPECT_EQ(Of(GM_SKLIST_SORT_ACTIVATION, 2).key, 0u);
    EXPECT_EQ(Of(GM_SKLIST_SORT_ACTIVATION, 2).title, SkListText(TextEncodeId(58920)));
}

TEST_F(GmCtlSkListTest, DropDownOptionSets) {
    const GmSkListDropOption* six = GmCtlSkListDropOption(3, 6);
    ASSERT_NE(six, nullptr);
    EXPECT_EQ(six->icon, 10u);
    EXPECT_EQ(six->tip, 57826u);
    uint32_t count = 0;
    const uint32_t* order = GmCtlSkListDropOrder(3, &count);
    EXPECT_EQ(std::vector<uint32_t>(order, order + count),
              (std::vector<uint32_t>{0, 4, 6, 2, 7, 5, 3, 1}));
    order = GmCtlSkListDropOrder(4, &count);
    EXPECT_EQ(std::vector<uint32_t>(order, order + count), (std::vector<uint32_t>{2, 1, 0}));
    EXPECT_EQ(GmCtlSkListDropOption(5, 0)->icon, 16u);
    // Kind 2 takes any non-zero value as 1; the others have no option past their table.
    EXPECT_EQ(GmCtlSkListDropOption(2, 9)->label, 57747u);
    EXPECT_EQ(GmCtlSkListDropOption(3, 8), nullptr);
    EXPECT_EQ(GmCtlSkListDropOption(6, 0), nullptr);
    // A disabled drop-down tells why: text 58762 for kinds 1 and 2, text 3 for the rest.
    EXPECT_EQ(GmCtlSkListDropTip(3, 6, 1), 57826u);
    EXPECT_EQ(GmCtlSkListDropTip(3, 6, 0), 3u);
    EXPECT_EQ(GmCtlSkListDropTip(1, 0, 0), 58762u);
}

TEST_F(GmCtlSkListTest, DeckBuilderAttributeGroupsOpenWithPoints) {
    Listen();
    CharCliSetControlled(50, 7);
    // Closed by default in the deck builder's attribute sort; open elsewhere.
    EXPECT_EQ(GmCtlSkListContextGetOpen(50, 1, 0, 5), 0u);
    EXPECT_EQ(GmCtlSkListContextGetOpen(50, 1, 0, 51), 1u);
    EXPECT_EQ(GmCtlSkListContextGetOpen(50, 2, 0, 5), 1u);
    EXPECT_EQ(GmCtlSkListContextGetOpen(50, 1, 4, 5), 1u);
    // The first point opens the group; the player's toggles in between do not stop
    // the last point's going from closing it again.
    CharCliAttributeSet(50, 5, 1, 1);
    GmCtlSkListAttributeChanged(50, 5);
    EXPECT_EQ(GmCtlSkListContextGetOpen(50, 1, 0, 5), 1u);
    ASSERT_EQ(SkListStates().size(), 1u);
    EXPECT_EQ(SkListStates()[0].agentId, 50u);
    EXPECT_EQ(SkListStates()[0].purpose, 1u);
    EXPECT_EQ(SkListStates()[0].sortMethod, 0u);
    EXPECT_EQ(SkListStates()[0].groupKey, 5u);
    EXPECT_EQ(SkListStates()[0].open, 1u);
    GmCtlSkListContextToggle(50, 1, 0, 5);
    GmCtlSkListContextToggle(50, 1, 0, 5);
    CharCliAttributeSet(50, 5, 0, 0);
    GmCtlSkListAttributeChanged(50, 5);
    EXPECT_EQ(GmCtlSkListContextGetOpen(50, 1, 0, 5), 0u);
    EXPECT_EQ(SkListStates().back().open, 0u);
    // An unchanged attribute announces nothing.
    const size_t before = SkListStates().size();
    GmCtlSkListAttributeChanged(50, 5);
    EXPECT_EQ(SkListStates().size(), before);
}

TEST_F(GmCtlSkListTest, TogglesAreKeptPerPurposeAndMethodUntilReset) {
    Listen();
    CharCliSetControlled(50, 7);
    GmCtlSkListContextToggle(50, 2, 3, 1);
    EXPECT_EQ(GmCtlSkListContextGetOpen(50, 2, 3, 1), 0u);
    ASSERT_EQ(SkListStates().size(), 1u);
    EXPECT_EQ(SkListStates()[0].open, 0u);
    // The same key under another purpose or method keeps its default.
    EXPECT_EQ(GmCtlSkListContextGetOpen(50, 0, 3, 1), 1u);
    EXPECT_EQ(GmCtlSkListContextGetOpen(50, 2, 5, 1), 1u);
    // Agent 0 and purpose 5 see every group open.
    EXPECT_EQ(GmCtlSkListContextGetOpen(0, 2, 3, 1), 1u);
    EXPECT_EQ(GmCtlSkListContextGetOpen(50, 5, 3, 1), 1u);
    GmCtlSkListContextToggle(50, 2, 3, 1);
    EXPECT_EQ(GmCtlSkListContextGetOpen(50, 2, 3, 1), 1u);
    EXPECT_EQ(SkListStates().size(), 2u);
    // The game UI context's reset forgets them through the program's hook.
    GmCtlSkListContextToggle(50, 2, 3, 1);
    GmViewSkillCalls calls{};
    calls.resetGroups = GmCtlSkListResetGroups;
    GmViewSetSkillCalls(&calls);
    GmContextCreate();
    GmContextReset();
    GmContextDestroy();
    GmViewSetSkillCalls(nullptr);
    EXPECT_EQ(GmCtlSkListContextGetOpen(50, 2, 3, 1), 1u);
}

TEST_F(GmCtlSkListTest, HeroesHaveSlotsOthersNone) {
    CharCliSetControlled(50, 7);
    CharCliActiveHero hero{};
    hero.heroId = 4;
    hero.agentId = 61;
    CharCliHeroSetActive(&hero);
    EXPECT_EQ(GmCtlSkListContextSlot(50), 0u);
    EXPECT_EQ(GmCtlSkListContextSlot(61), 5u);
    EXPECT_EQ(GmCtlSkListContextSlot(62), GM_SKLIST_AGENT_SLOTS);
    // A refresh of all opens the hero's groups where it has points; a party
    // record of another player changes nothing, the own player's refreshes.
    CharCliAttributeSet(61, 9, 2, 2);
    GmCtlSkListRefreshGroups();
    EXPECT_EQ(GmCtlSkListContextGetOpen(61, 1, 0, 9), 1u);
    EXPECT_EQ(GmCtlSkListContextGetOpen(50, 1, 0, 9), 0u);
    CharCliAttributeSet(61, 9, 0, 0);
    const uint32_t other[2] = {61, MsCliGetPlayerId() + 1};
    GmCtlSkListPlayerUpdated(0, reinterpret_cast<uintptr_t>(other));
    EXPECT_EQ(GmCtlSkListContextGetOpen(61, 1, 0, 9), 1u);
    const uint32_t own[2] = {61, MsCliGetPlayerId()};
    GmCtlSkListPlayerUpdated(0, reinterpret_cast<uintptr_t>(own));
    EXPECT_EQ(GmCtlSkListContextGetOpen(61, 1, 0, 9), 0u);
    // An attribute past the table is logged and ignored.
    GmCtlSkListAttributeChanged(61, 51);
}

class GmCtlSkListDropTest : public ControlTextTest {
protected:
    static FrameId Button(FrameId drop) { return FrGetChild(FrGetChild(drop, 0), 0); }
    static FrameId List(FrameId drop) { return FrGetChild(FrGetChild(drop, 0), 1); }
    // The values of the open list's entries, in list order.
    static std::vector<uint32_t> Listed(FrameId drop) {
        std::vector<uint32_t> values;
        for (FrameId e = FrGetRelative(List(drop), FR_REL_FIRST_CREATED, 0); e;
             e = FrGetRelative(List(drop), FR_REL_NEXT_CREATED, e))
            values.push_back(FrGetUserData(e));
        return values;
    }
    static FrameId Entry(FrameId drop, uint32_t value) {
        for (FrameId e = FrGetRelative(List(drop), FR_REL_FIRST_CREATED, 0); e;
             e = FrGetRelative(List(drop), FR_REL_NEXT_CREATED, e))
            if (FrGetUserData(e) == value) return e;
        return 0;
    }
    static void Open(FrameId drop) {
        FrMsgBroadcastSystem(FR_MSG_FRAME_START, 0, 0);
        Mouse(Button(drop), FR_MSG_MOUSE_DOWN, 5, 5, 0, 1);
    }
};

TEST_F(GmCtlSkListDropTest, SortMethodsAreListedInTheirOrderAndEveryChoiceIsReported) {
    const FrameId drop = Make(GmCtlSkListDrop, 0, 40, 24);
    FrSendMsg(drop, GM_SKLIST_DROP_SORT, 6, 0);
    EXPECT_NE(FrHasTip(Button(drop)), 0u);
    Open(drop);
    ASSERT_NE(List(drop), 0u);
    EXPECT_EQ(Listed(drop), (std::vector<uint32_t>{0, 4, 6, 2, 7, 5, 3, 1}));
    CtlNotes().clear();
    Mouse(Entry(drop, 4), FR_MSG_MOUSE_UP, 1, 1, 0, 0);
    EXPECT_EQ(CtlNotesJoin(), "8:4");
    // The option already current is reported again.
    Open(drop);
    CtlNotes().clear();
    Mouse(Entry(drop, 4), FR_MSG_MOUSE_UP, 1, 1, 0, 0);
    EXPECT_EQ(CtlNotesJoin(), "8:4");
}

TEST_F(GmCtlSkListDropTest, ViewModesAndTheSealedFilterReportCodeNine) {
    const FrameId drop = Make(GmCtlSkListDrop, 0, 40, 24);
    FrSendMsg(drop, GM_SKLIST_DROP_VIEW, 0, 0);
    Open(drop);
    EXPECT_EQ(Listed(drop), (std::vector<uint32_t>{2, 1, 0}));
    CtlNotes().clear();
    Mouse(Entry(drop, 1), FR_MSG_MOUSE_UP, 1, 1, 0, 0);
    EXPECT_EQ(CtlNotesJoin(), "9:1");
    // Message 68 is kind 5 with option 0 whatever its word; an open list refills.
    Open(drop);
    FrSendMsg(drop, GM_SKLIST_DROP_SEALED, 7, 0);
    EXPECT_EQ(Listed(drop), (std::vector<uint32_t>{1, 0}));
    CtlNotes().clear();
    Mouse(Entry(drop, 0), FR_MSG_MOUSE_UP, 1, 1, 0, 0);
    EXPECT_EQ(CtlNotesJoin(), "9:0");
    // Disabled, the drop-down paints (greyed or not) and keeps a tip.
    FrEnable(drop, 0);
    Paint();
    EXPECT_FALSE(FrIsEnabled(Button(drop)));
    EXPECT_NE(FrHasTip(Button(drop)), 0u);
}

}  // namespace
