// The compass pane in the frame system: its measured size, what it takes of
// the mouse, and the burst that a new quest point starts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrTip.h"
#include "Products/Zv/Av/AvManager.h"
#include "Products/Zv/Map/Compass.h"
#include "client/game/CharCli.h"

namespace {

class CompassFrameTest : public ControlTest {
protected:
    FrameId Compass() {
        const FrameId f = FrCreate(m_parent, 0, 13, CompassFrameProc, 0, u"Compass");
        FrSetPosition(f, {0, 0}, {200, 220});
        return f;
    }
    static uint32_t HitTest(FrameId f, float x, float y) {
        uint32_t result = 1;  // the frame system's answer inside the frame rectangle
        FrameHitTestMsg m{x, y, 200, 220, &result};
        FrMsgSendTop(f, FR_MSG_CLIENT_HIT_TEST, reinterpret_cast<FrWord>(&m), 0);
        return result;
    }
};

TEST_F(CompassFrameTest, MeasuresToOnePointOneAndTakesTheMouseOnTheDiscOnly) {
    const FrameId c = Compass();
    const FrSize s = Measure(c, 200, 300);
    EXPECT_FLOAT_EQ(s.width, 200);
    EXPECT_FLOAT_EQ(s.height, 220);
    // The disc: radius 81.25 around (100, 100) from the lower-left (the square is
    // the lower 200 of the 220; the strip above holds the flag buttons).
    struct Case {
        float x, y;
        uint32_t taken;
    } cases[] = {{100, 100, 1}, {180, 100, 1}, {183, 100, 0},
                 {100, 181, 1}, {100, 215, 0}, {5, 5, 0}};
    for (const Case& k : cases) EXPECT_EQ(HitTest(c, k.x, k.y), k.taken) << k.x << "," << k.y;
    FrDestroy(c);
}

TEST_F(CompassFrameTest, ANewQuestPointBurstsForOneSecond) {
    const FrameId c = Compass();
    EXPECT_EQ(FrGetChild(c, 0), 0u);
    float rec[3];
    const uint32_t questId = 5;
    std::memcpy(&rec[0], &questId, 4);
    rec[1] = 100;
    rec[2] = 200;
    FrBroadcast(0x10000147u, reinterpret_cast<FrWord>(rec), 0);
    const FrameId burst = FrGetChild(c, 0);
    ASSERT_NE(burst, 0u);
    EXPECT_EQ(FrGetMouseFlags(burst), 0u);
    const float dt = 0.125f;  // exact in binary: eight make 1 s
    for (int i = 0; i < 8 && FrIsValid(burst); ++i)
        FrMsgSendTop(burst, FR_MSG_UPDATE, reinterpret_cast<FrWord>(&dt), 0);
    ASSERT_TRUE(FrIsValid(burst));  // alive through the first second
    FrMsgSendTop(burst, FR_MSG_UPDATE, reinterpret_cast<FrWord>(&dt), 0);
    EXPECT_EQ(FrGetChild(c, 0), 0u);

    // A point that goes away takes a running burst with it.
    FrBroadcast(0x1000014au, reinterpret_cast<FrWord>(rec), 0);
    ASSERT_NE(FrGetChild(c, 0), 0u);
    const float none = std::numeric_limits<float>::infinity();
    rec[1] = rec[2] = none;
    FrBroadcast(0x1000014cu, reinterpret_cast<FrWord>(rec), 0);
    EXPECT_EQ(FrGetChild(c, 0), 0u);

    // The removal's word is the quest id itself (as the character client sends
    // it): another quest's leaves the point, the shown one's takes it away.
    rec[1] = 100;
    rec[2] = 200;
    FrBroadcast(0x1000014au, reinterpret_cast<FrWord>(rec), 0);
    ASSERT_NE(FrGetChild(c, 0), 0u);
    FrBroadcast(0x1000014bu, 7, 0);
    EXPECT_NE(FrGetChild(c, 0), 0u);
    FrBroadcast(0x1000014bu, questId, 0);
    EXPECT_EQ(FrGetChild(c, 0), 0u);
    FrDestroy(c);
}

TEST_F(CompassFrameTest, AFlagKeyArmsItsSlotAfterAFifthOfASecond) {
    const float none = std::numeric_limits<float>::infinity();
    const CharCliActiveHero hero{11, 101, 0, 0, none, none, {}};
    CharCliHeroSetActive(&hero);
    const FrameId c = Compass();
    Paint();  // the buttons come with the first paint
    auto armed = [&] { return FrMsgSendTop(c, 70, 0, 0); };
    FrMsgSendTop(c, 68, 2, 0);  // one hero: slot 2 has no button to arm
    FrTimerTick(0.25f);
    EXPECT_EQ(armed(), 4u);
    FrMsgSendTop(c, 68, 1, 0);
    FrTimerTick(0.1f);
    EXPECT_EQ(armed(), 4u);  // still waiting for a second press
    FrTimerTick(0.15f);
    EXPECT_EQ(armed(), 1u);
    EXPECT_EQ(FrMsgSendTop(c, 66, 0, 0), 1u);
    FrMsgSendTop(c, 68, 4, 0);  // puts the flag back
    EXPECT_EQ(armed(), 4u);
    // Two presses within 0.2 s on a slot without a flag arm nothing.
    FrMsgSendTop(c, 68, 0, 0);
    FrTimerTick(0.1f);
    FrMsgSendTop(c, 68, 0, 0);
    FrTimerTick(0.3f);
    EXPECT_EQ(armed(), 4u);
    FrDestroy(c);
    CharCliHeroRemoveActive(11);
}

TEST_F(CompassFrameTest, TheFlagButtonsTakeTheirRingAboveTheDisc) {
    // The buttons' square is the upper 200 x 200 of the frame; a point at 0.42
    // of the side from its middle with c = 0.2 lies at (116.8, 17.7) from the
    // top, 202.3 from the bottom, 103 units from the disc's middle (100, 100):
    // off the disc.
    const float x = 100 + 200 * 0.42f * 0.2f, y = 220 - (100 - 200 * 0.42f * std::sqrt(1 - 0.04f));
    const float none = std::numeric_limits<float>::infinity();
    const FrameId bare = Compass();
    Paint();
    EXPECT_EQ(HitTest(bare, x, y), 0u);  // no heroes: no buttons
    FrDestroy(bare);
    const CharCliActiveHero hero{11, 101, 0, 0, none, none, {}};
    CharCliHeroSetActive(&hero);
    const FrameId c = Compass();
    Paint();
    EXPECT_EQ(HitTest(c, x, y), 1u);
    FrDestroy(c);
    CharCliHeroRemoveActive(11);
}

TEST_F(CompassFrameTest, FlagEventsShowAndRemoveTheSlotsFlags) {
    AvHideAll();  // no world view here: its flag models have no archive to come from
    const float none = std::numeric_limits<float>::infinity();
    const CharCliActiveHero hero{11, 101, 0, 0, none, none, {}};
    CharCliHeroSetActive(&hero);
    const FrameId c = Compass();
    Paint();
    const uint32_t before = FrContentLayerModelCount(c, 8);
    auto party = [](float x, float y, uint32_t plane) {
        uint32_t rec[4] = {0, 0, plane, 0};
        std::memcpy(&rec[0], &x, 4);
        std::memcpy(&rec[1], &y, 4);
        FrBroadcast(0x1000009eu, reinterpret_cast<FrWord>(rec), 0);
    };
    auto heroFlag = [](uint32_t agent, float x, float y) {
        uint32_t rec[4] = {agent, 0, 0, 0};
        std::memcpy(&rec[1], &x, 4);
        std::memcpy(&rec[2], &y, 4);
        FrBroadcast(0x1000009du, reinterpret_cast<FrWord>(rec), 0);
    };
    party(100, 200, 0);
    heroFlag(101, 300, 400);
    heroFlag(555, 300, 400);  // not an active hero: ignored
    Paint();
    EXPECT_EQ(FrContentLayerModelCount(c, 8), before + 2);
    party(none, none, 0);  // the server took the party flag away
    Paint();
    EXPECT_EQ(FrContentLayerModelCount(c, 8), before + 1);
    FrDestroy(c);
    CharCliHeroRemoveActive(11);
    AvShowAll();
}

// With the text service (the tips' texts) and the context's clock the compass reads.
class CompassTipTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        TimeSetContextTime(TimeGetRealMs(), TimeSecondsToFileTime(1));
    }
};

TEST_F(CompassTipTest, AHeroButtonsTipComesAndGoesWithTheMouse) {
    const float none = std::numeric_limits<float>::infinity();
    const CharCliActiveHero hero{11, 101, 0, 0, none, none, {}};
    CharCliHeroSetActive(&hero);
    const FrameId c = FrCreate(m_parent, 0, 13, CompassFrameProc, 0, u"Compass");
    FrSetPosition(c, {0, 0}, {200, 220});
    Paint();
    // Over the first hero's button (c = -0.1 at 0.42 of the side) a tip shows;
    // leaving the compass clears it.
    const float x = 100 - 200 * 0.42f * 0.1f, y = 220 - (100 - 200 * 0.42f * std::sqrt(1 - 0.01f));
    Mouse(c, FR_MSG_MOUSE_MOVE, x, y);
    EXPECT_EQ(FrHasTip(c), 1u);
    FrMsgSendTop(c, FR_MSG_MOUSE_OVER, 0, 0);
    EXPECT_EQ(FrHasTip(c), 0u);
    FrDestroy(c);
    CharCliHeroRemoveActive(11);
}

// A flag dragged over a map marker with a label shows the label as the
// compass's tip; over the middle of nothing, or once the drag has left the
// compass, none; a marker without a label has none.
TEST_F(CompassTipTest, AFlagDraggedOverAMarkerShowsItsLabel) {
    const FrameId c = FrCreate(m_parent, 0, 13, CompassFrameProc, 0, u"Compass");
    FrSetPosition(c, {0, 0}, {200, 220});
    Paint();
    // Shown on the compass and on unexplored cells, at the world's origin (the
    // middle of the disc while nothing is in focus) and 2000 units east.
    CharCliMarker labelled{7, 0, 0, 0, 0};
    labelled.flags = 3;
    labelled.label =
        u"\x108\x107"
        u"Camp\x1";
    CharCliMarkerSet(&labelled);
    CharCliMarker plain{8, 2000, 0, 0, 0};
    plain.flags = 3;
    CharCliMarkerSet(&plain);
    FrBroadcast(0x1000008eu, 7, 0);
    FrBroadcast(0x1000008eu, 8, 0);
    const float dt = 0.125f;
    FrMsgSendTop(c, FR_MSG_UPDATE, reinterpret_cast<FrWord>(&dt), 0);
    uint32_t accepted = 0;
    auto dragOver = [&](float x, float y) {
        FrameDragMsg d{x, y, 0, nullptr, reinterpret_cast<FrWord>(&accepted), 0, 0};
        FrMsgSendTop(c, FR_MSG_DRAG_QUERY, reinterpret_cast<FrWord>(&d), 0);
        return FrHasTip(c);
    };
    // The disc is the lower 200 x 200: its middle is (100, 100) from the lower left;
    // 2000 units lie 2000 x 0.40625 / 4500 of the side (about 36 units) east.
    EXPECT_EQ(dragOver(100, 100), 1u);
    EXPECT_EQ(accepted, 1u);
    EXPECT_EQ(dragOver(100 + 2000 * 0.40625f / 4500 * 200, 100), 0u) << "no label, no tip";
    EXPECT_EQ(dragOver(101, 101), 1u);
    FrMsgSendTop(c, FR_MSG_DRAG_OVER, 0, 0);  // the drag left the compass
    EXPECT_EQ(FrHasTip(c), 0u);
    // A marker that goes takes its tip's chance with it.
    CharCliMarkerRemove(7);
    FrBroadcast(0x1000008eu, 7, 0);
    FrMsgSendTop(c, FR_MSG_UPDATE, reinterpret_cast<FrWord>(&dt), 0);
    EXPECT_EQ(dragOver(100, 100), 0u);
    FrDestroy(c);
    CharCliMarkerRemove(8);
}

}  // namespace
