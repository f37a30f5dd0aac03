// The skill bar's frames over the character client: eight slots laid out in
// the bar's grid, each showing its slot's skill in a picture; the server's
// reports reach the right picture (the recharge clock comes and goes, the
// not-allowed cover hides it); a skill id the tables do not hold is logged
// and shows as an empty slot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "ConstTableFixture.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Base/rtl/Handle.h"
#include "Engine/graphics/GrTestUtil.h"
#include "Products/Zv/Sk/GmCtlSkImage.h"
#include "Products/Zv/Sk/GmCtlSkImageEffect.h"
#include "Products/Zv/Sk/GmSkBar.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliSkill.h"
#include "client/game/ConstTable.h"

namespace {

constexpr uint32_t kAgent = 9;

class GmSkBarFrameTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        m_gr.SetUpEngine();
        PrUnload();
        PrLoad();
        TableChunk skills = ZeroTable("SKIL", 40, 3410);
        for (uint32_t s : {10u, 11u, 12u}) skills.words[s * 40 + 35] = 70000 + s;
        const std::vector<uint8_t> file = MakeTableFile({skills});
        ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
        CharCliInit();
        CharCliSetBroadcast(
            [](uint32_t code, uintptr_t w0, uintptr_t w1) { FrBroadcast(code, w0, w1); });
        CharCliSkillbarCreate(kAgent);
        Fill(0, 10);
        Fill(3, 11);
        Fill(6, 12, 1);
    }
    void TearDown() override {
        FrDestroyChildren(m_parent);
        CharCliShutdown();
        ConstTableReset();
        PrUnload();
        // The frame system stops the picture's class (its shared art) before
        // the engine goes.
        ControlTest::TearDown();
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
