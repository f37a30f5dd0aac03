// The skill bar's frames over the character client: eight slots laid out in
// the bar's grid, each showing its slot's skill in a picture; the server's
// reports reach the right picture (the recharge clock comes and goes, the
// not-allowed cover hides it); a skill id the tables do not hold is logged
// and shows as an empty slot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ConstTableFixture.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/TextApi.h"
#include "client/game/ConstText.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Time.h"
#include "Engine/graphics/GrTestUtil.h"
#include "Products/Zv/Sk/GmCtlSkImage.h"
#include "Products/Zv/Sk/GmCtlSkImageEffect.h"
#include "Products/Zv/Sk/GmSkBar.h"
#include "Products/Zv/Sk/GmTipSkill.h"
#include "Products/Zv/Sk/GmWeaponBar.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"
#include "client/game/CharCliSkill.h"
#include "client/game/ConstTable.h"
#include "client/game/MsCli.h"

namespace {

constexpr uint32_t kAgent = 9;

class GmSkBarFrameTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        // The engine and the preferences read the context's time.
        TimeSetContextTime(1000, TimeSecondsToFileTime(730900800));
        m_gr.SetUpEngine();
        PrUnload();
        PrLoad();
        TableChunk skills = ZeroTable("SKIL", 40, 3410);
        for (uint32_t s : {10u, 11u, 12u}) skills.words[s * 40 + 35] = 70000 + s;
        const std::vector<uint8_t> file = MakeTableFile({skills});
        ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
        CharCliInit();
        GameSetBroadcast(
            [](uint32_t code, uintptr_t w0, uintptr_t w1) { FrBroadcast(code, w0, w1); });
        CharCliSkillbarCreate(kAgent);
        Fill(0, 10);
        Fill(3, 11);
        Fill(6, 12, 1);
    }
    void TearDown() override {
        GameSetBroadcast(nullptr);
        FrDestroyChildren(m_parent);
        CharCliShutdown();
        MsCliShutdown();
        ConstTableReset();
        PrUnload();
        // The frame system stops the picture's class (its shared art) before
        // the engine goes.
        ControlTextTest::TearDown();
        m_gr.TearDownEngine();
    }
    void Fill(uint32_t slot, uint32_t skill, uint32_t copy = 0) {
        const CharCliSkillSlot s{0, 0, 0, skill, copy};
        CharCliSkillbarFill(kAgent, slot, &s);
    }
    FrameId Bar(float w, float h) {
        const FrameId bar = FrCreate(m_parent, 0, 100, GmSkBarProc, 0, u"SkillBar");
        FrSetPosition(bar, {0, 0}, {w, h});
        FrSendMsg(bar, GM_SK_BAR_SET_AGENT, kAgent, 0);
        FrRectUpdateAll();
        return bar;
    }
    static FrameId Image(FrameId bar, uint32_t slot) {
        return FrGetChild(FrGetChild(bar, slot), GM_SK_BAR_SLOT_IMAGE);
    }
    struct Engine : GrTest {
        void SetUpEngine() { SetUp(); }
        void TearDownEngine() { TearDown(); }
        void TestBody() override {}
    } m_gr;
};

TEST_F(GmSkBarFrameTest, SlotsFillTheGridFromTheTopLeft) {
    // 100 x 100 (ratio 1): two columns of four rows of 25, slot 0 at the top left.
    const FrameId bar = Bar(100, 100);
    struct Case {
        uint32_t slot;
        float x, y;
    };
    for (const Case& c : {Case{0, 0, 75}, Case{1, 25, 75}, Case{2, 0, 50}, Case{7, 25, 0}}) {
        FrPoint at{};
        FrSize size{};
        FrGetGeometry(FrGetChild(bar, c.slot), &at, &size, nullptr, nullptr);
        EXPECT_FLOAT_EQ(at.x, c.x) << c.slot;
        EXPECT_FLOAT_EQ(at.y, c.y) << c.slot;
        EXPECT_FLOAT_EQ(size.width, 25) << c.slot;
        ASSERT_NE(Image(bar, c.slot), 0u) << c.slot;
    }
    // The bar measures as its grid: 2 x 25 by 4 x 25.
    const FrSize m = FrMeasure(bar, {100, 100});
    EXPECT_FLOAT_EQ(m.width, 50);
    EXPECT_FLOAT_EQ(m.height, 100);
}

TEST_F(GmSkBarFrameTest, RechargeReportsStartAndEndTheClockOfTheirSlot) {
    const FrameId bar = Bar(400, 50);
    CharCliSkillbarOnRecharge(kAgent, 11, 0, 4.0f, 8.0f);
    const FrameId clock = FrGetChild(Image(bar, 3), GM_SK_EFFECT_CLOCK);
    ASSERT_NE(clock, 0u);
    EXPECT_TRUE(FrIsShown(clock));
    for (uint32_t slot : {0u, 6u}) EXPECT_EQ(FrGetChild(Image(bar, slot), GM_SK_EFFECT_CLOCK), 0u);
    // A report for copy 1 of the same skill names no slot of this bar.
    CharCliSkillbarOnRecharge(kAgent, 12, 0, 4.0f, 8.0f);
    EXPECT_EQ(FrGetChild(Image(bar, 6), GM_SK_EFFECT_CLOCK), 0u);
    // The not-allowed cover hides the clock while it lasts.
    FrSendMsg(Image(bar, 3), GM_SK_IMAGE_NOT_ALLOWED, 1, 0);
    EXPECT_FALSE(FrIsShown(clock));
    FrSendMsg(Image(bar, 3), GM_SK_IMAGE_NOT_ALLOWED, 0, 0);
    EXPECT_TRUE(FrIsShown(clock));
    // The recharge is over: the clock goes.
    CharCliSkillbarOnRecharge(kAgent, 11, 0, 0.0f, 8.0f);
    EXPECT_EQ(FrGetChild(Image(bar, 3), GM_SK_EFFECT_CLOCK), 0u);
}

TEST_F(GmSkBarFrameTest, ClockRunsOutOnTheFrameTickAndLeavesThePicture) {
    const FrameId bar = Bar(400, 50);
    CharCliSkillbarOnRecharge(kAgent, 10, 0, 1.0f, 8.0f);
    ASSERT_NE(FrGetChild(Image(bar, 0), GM_SK_EFFECT_CLOCK), 0u);
    const float dt[2] = {0.6f, 0.6f};
    FrMsgBroadcastSystem(FR_MSG_TIME_TICK, reinterpret_cast<FrWord>(dt), 0);
    EXPECT_NE(FrGetChild(Image(bar, 0), GM_SK_EFFECT_CLOCK), 0u);
    FrMsgBroadcastSystem(FR_MSG_TIME_TICK, reinterpret_cast<FrWord>(dt), 0);
    EXPECT_EQ(FrGetChild(Image(bar, 0), GM_SK_EFFECT_CLOCK), 0u);
}

TEST_F(GmSkBarFrameTest, PictureEffectsComeAndGoWithTheirMessages) {
    const FrameId bar = Bar(400, 50);
    const FrameId image = Image(bar, 0);
    // Adrenaline {value, full}: below full shows the fill, full or more removes it.
    const uint32_t empty[2] = {0, 5}, full[2] = {5, 5}, over[2] = {6, 5};
    FrSendMsg(image, GM_SK_IMAGE_ADRENALINE, reinterpret_cast<FrWord>(empty), 0);
    EXPECT_NE(FrGetChild(image, GM_SK_EFFECT_ADRENALINE), 0u);
    FrSendMsg(image, GM_SK_IMAGE_ADRENALINE, reinterpret_cast<FrWord>(full), 0);
    EXPECT_EQ(FrGetChild(image, GM_SK_EFFECT_ADRENALINE), 0u);
    FrSendMsg(image, GM_SK_IMAGE_ADRENALINE, reinterpret_cast<FrWord>(over), 0);
    EXPECT_EQ(FrGetChild(image, GM_SK_EFFECT_ADRENALINE), 0u);
    // A key code shows the label, 117 removes it, a code above 117 is refused.
    FrSendMsg(image, GM_SK_IMAGE_KEY, 50, 0);
    EXPECT_NE(FrGetChild(image, GM_SK_EFFECT_KEY), 0u);
    FrSendMsg(image, GM_SK_IMAGE_KEY, 117, 0);
    EXPECT_EQ(FrGetChild(image, GM_SK_EFFECT_KEY), 0u);
    EXPECT_DEATH(FrSendMsg(image, GM_SK_IMAGE_KEY, 118, 0), "");
    // On/off marks.
    struct Case {
        uint32_t msg, child;
    };
    for (const Case& c :
         {Case{GM_SK_IMAGE_DISABLED, 0}, Case{GM_SK_IMAGE_MARK, 5}, Case{GM_SK_IMAGE_HIGHLIGHT, 8},
          Case{GM_SK_IMAGE_CASTING, 10}, Case{GM_SK_IMAGE_DROP, 14}}) {
        FrSendMsg(image, c.msg, 1, 0);
        EXPECT_NE(FrGetChild(image, c.child), 0u) << c.msg;
        FrSendMsg(image, c.msg, 0, 0);
        EXPECT_EQ(FrGetChild(image, c.child), 0u) << c.msg;
    }
    // The ready mark shows only over a bare picture: the active pulse hides it.
    FrSendMsg(image, GM_SK_IMAGE_USABLE, 1, 0);
    EXPECT_NE(FrGetChild(image, GM_SK_EFFECT_READY), 0u);
    FrSendMsg(image, GM_SK_IMAGE_ACTIVE, 1, 0);
    EXPECT_EQ(FrGetChild(image, GM_SK_EFFECT_READY), 0u);
    FrSendMsg(image, GM_SK_IMAGE_ACTIVE, 0, 0);
    EXPECT_NE(FrGetChild(image, GM_SK_EFFECT_READY), 0u);
}

TEST_F(GmSkBarFrameTest, SkillsDraggedBetweenSlotsSwapAndOutsideSkillsWaitForAnOutpost) {
    MsCliInstance explorable{};
    explorable.type = 1;
    MsCliSetInstance(&explorable);
    const FrameId bar = Bar(400, 50);
    auto drag = [&](uint32_t slot, uint32_t msg, const SkBarDragData& d, uint32_t* result) {
        FrameDragMsg m{};
        m.kind = 8;
        m.data = &d;
        m.result = reinterpret_cast<FrWord>(result);
        return FrMsgSendTop(FrGetChild(bar, slot), msg, reinterpret_cast<FrWord>(&m), 0);
    };
    // Over slot 3 (skill 11): slot 0's skill 10 is taken (effect 3); a skill
    // from the skill list is not in an explorable instance; nor is slot 3's own.
    uint32_t result = 99;
    drag(3, FR_MSG_DRAG_QUERY, {10, kAgent, 0}, &result);
    EXPECT_EQ(result, 3u);
    drag(3, FR_MSG_DRAG_QUERY, {12, kAgent, 8}, &result);
    EXPECT_EQ(result, 0u);
    drag(3, FR_MSG_DRAG_QUERY, {11, kAgent, 6}, &result);
    EXPECT_EQ(result, 0u);
    drag(3, FR_MSG_DRAG_QUERY, {10, kAgent + 1, 0}, &result);
    EXPECT_EQ(result, 0u);
    // The drop swaps the two slots through the character client, and the
    // slots show what it holds: 0x64 {agent, 10 copy 0, 11 copy 0} asks the
    // server for the swap of two held slots.
    static std::vector<std::vector<uintptr_t>> sent;
    sent.clear();
    CharMsgSetSender([](const uintptr_t* w, uint32_t n) { sent.emplace_back(w, w + n); });
    drag(3, FR_MSG_DROP, {10, kAgent, 0}, nullptr);
    EXPECT_EQ(CharCliSkillbarGetSlot(kAgent, 3)->skillId, 10u);
    EXPECT_EQ(CharCliSkillbarGetSlot(kAgent, 0)->skillId, 11u);
    // Slot 6's skill 12 (copy 1) dropped on the empty slot 2: 0x65 {agent,
    // 12, 1, slot 2} moves it there.
    drag(2, FR_MSG_DROP, {12, kAgent, 6}, nullptr);
    CharMsgSetSender(nullptr);
    EXPECT_EQ(CharCliSkillbarGetSlot(kAgent, 2)->skillId, 12u);
    EXPECT_EQ(CharCliSkillbarGetSlot(kAgent, 6)->skillId, 0u);
    EXPECT_EQ(sent, (std::vector<std::vector<uintptr_t>>{{0x64, kAgent, 10, 0, 11, 0},
                                                         {0x65, kAgent, 12, 1, 2}}));
    // A drop of another kind is a programming error.
    FrameDragMsg other{};
    other.kind = 5;
    EXPECT_DEATH(FrMsgSendTop(FrGetChild(bar, 3), FR_MSG_DROP, reinterpret_cast<FrWord>(&other), 0),
                 "");
    // In an outpost a skill from outside the bar is taken.
    MsCliInstance outpost{};
    outpost.type = 0;
    MsCliSetInstance(&outpost);
    drag(3, FR_MSG_DRAG_QUERY, {12, kAgent, 8}, &result);
    EXPECT_EQ(result, 3u);
}

TEST_F(GmSkBarFrameTest, ABarEditedElsewhereDimsForTheDeckBuilderAndHintsFlashTheirSlot) {
    CharCliSetControlled(kAgent, 3);
    const FrameId bar =
        FrCreate(m_parent, GM_SK_BAR_EDITED_ELSEWHERE, 100, GmSkBarProc, 0, nullptr);
    FrSetPosition(bar, {0, 0}, {400, 50});
    FrSendMsg(bar, GM_SK_BAR_SET_AGENT, kAgent, 0);
    FrBroadcast(0x10000189, 1, 0);
    for (uint32_t slot = 0; slot < 8; ++slot) EXPECT_NE(FrGetChild(FrGetChild(bar, slot), 0), 0u);
    FrBroadcast(0x10000189, 0, 0);
    for (uint32_t slot = 0; slot < 8; ++slot) EXPECT_EQ(FrGetChild(FrGetChild(bar, slot), 0), 0u);
    // Hint kind 6 + slot names a slot of the controlled agent's bar: its
    // picture plays the capture flash (child 2).
    FrBroadcast(0x10000198, 6 + 3, 0);
    EXPECT_NE(FrGetChild(Image(bar, 3), 2), 0u);
    EXPECT_EQ(FrGetChild(Image(bar, 2), 2), 0u);
}

TEST_F(GmSkBarFrameTest, TheMouseOverASlotLightsItsPicture) {
    // Through the mouse routing, whose mouse-over word is 1 entering and 0 leaving.
    const FrameId bar = Bar(400, 50);
    FrSize size{};
    FrGetGeometry(FrGetChild(bar, 0), nullptr, &size, nullptr, nullptr);
    const FrPoint centre = FrMapPoint(FrGetChild(bar, 0), {size.width / 2, size.height / 2}, 0);
    const FrSize screen = FrRectGetScreen();
    const FrMouseEvent over{0, 0, centre.x / screen.width, centre.y / screen.height, 0, 0};
    FrMouseOnMove(&over);
    EXPECT_NE(FrGetChild(Image(bar, 0), GM_SK_EFFECT_HIGHLIGHT), 0u);
    const FrMouseEvent away{0, 0, 0.99f, 0.99f, 0, 0};
    FrMouseOnMove(&away);
    EXPECT_EQ(FrGetChild(Image(bar, 0), GM_SK_EFFECT_HIGHLIGHT), 0u);
}

TEST_F(GmSkBarFrameTest, ASkillIdPastTheTablesShowsAnEmptySlot) {
    // The server filled slot 2 with a skill the tables do not hold: the bar
    // still opens and its picture shows no skill (the change report reads it).
    Fill(2, 3410);
    const FrameId bar = Bar(400, 50);
    ASSERT_NE(Image(bar, 2), 0u);
    FrBroadcast(CHAR_EVENT_SKILLBAR, kAgent, 0);
    // The slot's picture answers with a model of the neutral look either way.
    uint32_t out[5] = {};
    FrSendMsg(Image(bar, 2), GM_SK_IMAGE_GET_MODEL, reinterpret_cast<FrWord>(out), 0);
    HGrModel model = nullptr;
    std::memcpy(&model, out, sizeof(model));
    EXPECT_NE(model, nullptr);
    float one = 0;
    std::memcpy(&one, &out[3], sizeof(one));
    EXPECT_EQ(one, 1.0f);
    HandleCloseSafe(model);
}

}  // namespace

// ---- The weapon bar ----------------------------------------------------------------

TEST(GmWeaponBarGrid, ButtonsOverlapByAQuarterCell) {
    struct Case {
        float w, h;
        uint32_t columns, rows;
        float cell;
    };
    // 200 x 56 (ratio 3.6): 4 x 1 (|4 - 3.6| beats |1 - 3.6|), cell min(200 / 3.25, 56) = 56;
    // 100 x 100: 2 x 2, cell 100 / 1.75; 0 high: 4 x 1 of 0.
    const Case cases[] = {{200, 56, 4, 1, 56}, {100, 100, 2, 2, 100 / 1.75f}, {50, 0, 4, 1, 0}};
    for (const Case& c : cases) {
        const GmWeaponBarGrid g = GmWeaponBarGetGrid(c.w, c.h);
        EXPECT_EQ(g.columns, c.columns) << c.w << "x" << c.h;
        EXPECT_EQ(g.rows, c.rows) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(g.cell, c.cell) << c.w << "x" << c.h;
    }
    // Set i at column i mod n, x = column x 0.75 cell, y = h - row x 0.75 cell - cell.
    const GmWeaponBarGrid g = GmWeaponBarGetGrid(100, 100);
    float at[2];
    GmWeaponBarSlotPosition(g, 100, 3, at);
    EXPECT_FLOAT_EQ(at[0], 0.75f * g.cell);
    EXPECT_FLOAT_EQ(at[1], 100 - 0.75f * g.cell - g.cell);
    // A 52-unit button at scale 0.75 draws 39 units from 4.875: strictly inside only.
    EXPECT_TRUE(GmWeaponBarHitTest(26, 26, 52, 52, 0.75f));
    EXPECT_FALSE(GmWeaponBarHitTest(4.875f, 26, 52, 52, 0.75f));
    EXPECT_TRUE(GmWeaponBarHitTest(5, 43.8f, 52, 52, 0.75f));
    EXPECT_FALSE(GmWeaponBarHitTest(26, 43.875f, 52, 52, 0.75f));
}

TEST_F(GmSkBarFrameTest, WeaponBarHasAButtonForEachEnabledSet) {
    for (uint32_t s = 0; s < 4; ++s) PrSetFlag(GM_WEAPON_PREF_FIRST + s, s != 1);
    const FrameId bar = FrCreate(m_parent, 0, 112, GmWeaponBarProc, 0, u"WeaponBar");
    FrSetPosition(bar, {0, 0}, {200, 56});
    FrRectUpdateAll();
    EXPECT_EQ(FrGetChild(bar, GM_WEAPON_SLOT_FIRST + 1), 0u);
    const float x[4] = {0, 42, 84, 126};
    for (uint32_t s : {0u, 2u, 3u}) {
        const FrameId b = FrGetChild(bar, GM_WEAPON_SLOT_FIRST + s);
        ASSERT_NE(b, 0u) << s;
        FrPoint at{};
        FrSize size{};
        FrGetGeometry(b, &at, &size, nullptr, nullptr);
        EXPECT_FLOAT_EQ(at.x, x[s]) << s;
        EXPECT_FLOAT_EQ(size.width, 56) << s;
    }
    // Giving set 1 its button again adds it; taking set 3's removes that one.
    PrSetFlag(GM_WEAPON_PREF_FIRST + 1, 1);
    // The preference module broadcasts the flag's index and value as the two words.
    FrBroadcast(0x1000013d, GM_WEAPON_PREF_FIRST + 1, 1);
    EXPECT_NE(FrGetChild(bar, GM_WEAPON_SLOT_FIRST + 1), 0u);
    PrSetFlag(GM_WEAPON_PREF_FIRST + 3, 0);
    FrBroadcast(0x1000013d, GM_WEAPON_PREF_FIRST + 3, 0);
    EXPECT_EQ(FrGetChild(bar, GM_WEAPON_SLOT_FIRST + 3), 0u);
}

// ---- The skill tooltip ----------------------------------------------------------------

namespace {

class GmTipSkillTest : public GmSkBarFrameTest {
protected:
    // Skill 20: recharge 20 s, activation 0.75 s and energy index 12 (cost
    // 25); skill 21 has none of the stats.
    void SetUp() override {
        GmSkBarFrameTest::SetUp();
        TableChunk skills = ZeroTable("SKIL", 40, 3410);
        uint32_t* row = &skills.words[20 * 40];
        row[13] = 12u << 8;  // byte 53
        float activation = 0.75f;
        std::memcpy(&row[15], &activation, sizeof(activation));
        row[19] = 20;
        row[37] = 900;
        skills.words[21 * 40 + 37] = 901;
        // Input code 208 is named by text 4208.
        TableChunk keys = ZeroTable("KEYN", 1, 262);
        keys.words[208] = 4208;
        const std::vector<uint8_t> file = MakeTableFile({skills, keys});
        ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
        static const ConstTextServices kTexts = {
            [](uint32_t id, const ConstTextParam*, uint32_t) { return TextEncodeId(id); }, nullptr};
        ConstTextSetServices(&kTexts);
    }
    void TearDown() override {
        GameSetBroadcast(nullptr);
        ConstTextSetServices(nullptr);
        GmSkBarFrameTest::TearDown();
    }
    FrameId Tip(const SkTipData& d) {
        const FrWord data = reinterpret_cast<FrWord>(&d);
        return FrCreate(m_parent, 0, 50, GmTipSkillProc, data, nullptr);
    }
    static std::u16string Encoded(FrameId text) {
        Array<char16_t> out;
        FrSendMsg(text, CTLTEXTML_GETENCODED, 0, reinterpret_cast<FrWord>(&out));
        std::u16string s = out.Count() ? std::u16string(out.Data(), out.Count()) : u"";
        while (!s.empty() && s.back() == 0) s.pop_back();
        return s;
    }
};

TEST_F(GmTipSkillTest, StatsShowOnlyForWhatTheSkillHas) {
    const FrameId tip = Tip({20, 0, SK_TIP_LEVEL_RANGE, 0, 0});
    ASSERT_NE(tip, 0u);
    for (uint32_t kind : {3u, 5u, 6u}) EXPECT_NE(FrGetChild(tip, kind), 0u) << kind;
    for (uint32_t kind : {1u, 4u, 7u, 9u}) EXPECT_EQ(FrGetChild(tip, kind), 0u) << kind;
    EXPECT_EQ(Encoded(FrGetChild(tip, GM_TIP_SKILL_NAME)), std::u16string(TextEncodeId(900)));
    FrDestroy(tip);
    // Without costs, activation or recharge: the name and the description only.
    const FrameId plain = Tip({21, 0, SK_TIP_LEVEL_FIXED, 0, 3});
    for (uint32_t kind = 1; kind <= 9; ++kind) EXPECT_EQ(FrGetChild(plain, kind), 0u) << kind;
    EXPECT_NE(FrGetChild(plain, GM_TIP_SKILL_DESCRIPTION), 0u);
    FrDestroy(plain);
}

TEST_F(GmTipSkillTest, HeroSlotsAddTheHintNamingTheToggleAction) {
    // No key is bound to action 208: the hint names the action itself.
    const FrameId tip = Tip({21, SK_TIP_HERO_DISABLED, SK_TIP_LEVEL_FIXED, 0, 0});
    const std::u16string text = Encoded(FrGetChild(tip, GM_TIP_SKILL_DESCRIPTION));
    const std::u16string hint(TextAppendFmt(TextEncodeId(7), 56680, TEXT_PARAM_TEXT1,
                                            TextEncodeId(4208), TEXT_PARAM_END));
    ASSERT_GE(text.size(), hint.size());
    EXPECT_EQ(text.substr(text.size() - hint.size()), hint);
    FrDestroy(tip);
    EXPECT_DEATH(Tip({21, 3, SK_TIP_LEVEL_FIXED, 0, 0}), "");
    EXPECT_DEATH(Tip({0, 0, SK_TIP_LEVEL_FIXED, 0, 0}), "");
}

TEST_F(GmTipSkillTest, FollowsEventsInTheFormTheirSendersUse) {
    // The preference module broadcasts {flag index, value} as its two words,
    // the character client {agent id, address of the attribute record}.
    const FrameId tip = Tip({20, 0, SK_TIP_LEVEL_AGENT, kAgent, 0});
    PrSetFlag(50, 1);
    FrBroadcast(0x1000013d, 50, 1);
    const uint32_t attribute[2] = {0, 3};
    FrBroadcast(0x10000030, kAgent, reinterpret_cast<FrWord>(attribute));
    // The tip shows what a tip made now shows.
    const FrameId fresh = Tip({20, 0, SK_TIP_LEVEL_AGENT, kAgent, 0});
    EXPECT_EQ(Encoded(FrGetChild(tip, GM_TIP_SKILL_DESCRIPTION)),
              Encoded(FrGetChild(fresh, GM_TIP_SKILL_DESCRIPTION)));
    PrSetFlag(50, 0);
}

}  // namespace
