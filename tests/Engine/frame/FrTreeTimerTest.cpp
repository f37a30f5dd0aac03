// Frame tree, activation order and frame timers.
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Base/rtl/Hash.h"
#include "FrTestUtil.h"

namespace {

TEST_F(FrameTest, ZOrderAndChildOrder) {
    FrameId a = FrCreate(0, 0, 1, nullptr, 0, nullptr);
    FrameId b = FrCreate(0, 0, 2, nullptr, 0, nullptr);
    FrameId c = FrCreate(0, 0, 3, nullptr, 0, nullptr);
    EXPECT_EQ(FrGetRelative(m_root, FR_REL_FIRST_Z, 0), a);
    EXPECT_EQ(FrGetRelative(m_root, FR_REL_LAST_Z, 0), c);
    FrSetZOrder(a, 0);
    EXPECT_EQ(FrGetRelative(m_root, FR_REL_LAST_Z, 0), c);
    FrSetZOrder(a, 1);
    EXPECT_EQ(FrGetRelative(m_root, FR_REL_LAST_Z, 0), a);
    EXPECT_EQ(FrGetRelative(m_root, FR_REL_NEXT_Z, b), c);
    EXPECT_EQ(FrGetRelative(m_root, FR_REL_PREV_Z, b), 0u);
    // Mode 0 without a sibling: c becomes the first created; z order unchanged.
    FrSetChildOrder(c, 0, 0);
    EXPECT_EQ(FrGetRelative(m_root, FR_REL_FIRST_CREATED, 0), c);
    EXPECT_EQ(FrGetRelative(m_root, FR_REL_LAST_CREATED, 0), b);
    EXPECT_EQ(FrGetRelative(m_root, FR_REL_NEXT_CREATED, c), a);
    EXPECT_EQ(FrGetRelative(m_root, FR_REL_PREV_CREATED, a), c);
    EXPECT_EQ(FrGetRelative(m_root, FR_REL_LAST_Z, 0), a);
    EXPECT_EQ(FrGetRelative(m_root, FR_REL_FIRST_Z, 0), b);
    FrSetChildOrder(c, 1, 0);
    EXPECT_EQ(FrGetRelative(m_root, FR_REL_LAST_CREATED, 0), c);
    EXPECT_TRUE(FrIsAncestorOf(m_root, c));
    EXPECT_TRUE(FrIsAncestorOf(c, c));
    EXPECT_FALSE(FrIsAncestorOf(c, a));
    EXPECT_FALSE(FrIsAncestorOf(c, 0));
}

TEST_F(FrameTest, LookupByChildIdAndName) {
    FrameId p = FrCreate(0, 0, 1, nullptr, 0, nullptr);
    FrameId old = FrCreate(p, 0, 7, nullptr, 0, u"Okay");
    FrameId young = FrCreate(p, 0, 7, nullptr, 0, u"OKAY");
    EXPECT_EQ(FrGetChild(p, 7), old);
    EXPECT_EQ(FrGetChild(p, 8), 0u);
    EXPECT_EQ(FrTreeChildByNameHash(p, StrHashIW(u"okay")), old);
    FrDestroy(old);
    EXPECT_EQ(FrGetChild(p, 7), young);
    // The younger one was never entered under that name.
    EXPECT_EQ(FrTreeChildByNameHash(p, StrHashIW(u"okay")), 0u);
}

uint32_t ActProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_ACTIVATE) FrRecord("A", msg, std::to_string(w));
    return FrDefProc(msg, w, l);
}

std::vector<FrameId> TopLevels() {
    FrameId ids[16];
    uint32_t n = FrTreeGetTopLevel(ids, 16);
    return std::vector<FrameId>(ids, ids + n);
}

TEST_F(FrameTest, ActivationOrderOfTopLevelWindows) {
    FrameId w1 = FrCreate(0, FRAME_STYLE_TOPLEVEL, 1, ActProc, 0, nullptr);
    FrameId tip = FrCreate(0, FRAME_STYLE_TOPLEVEL, FR_TIP_WINDOW_CHILD_ID, ActProc, 0, nullptr);
    FrameId w2 = FrCreate(0, FRAME_STYLE_TOPLEVEL, 2, ActProc, 0, nullptr);
    // A new window goes directly below the tip window.
    EXPECT_EQ(TopLevels(), (std::vector<FrameId>{w1, w2, tip}));
    FrTraceJoin();
    FrameId inner = FrCreate(w1, 0, 5, nullptr, 0, nullptr);
    FrActivate(inner);
    EXPECT_EQ(TopLevels(), (std::vector<FrameId>{w2, w1, tip}));
    EXPECT_EQ(FrTraceJoin(), "A:" + std::to_string(tip) + ":2:0 A:" + std::to_string(w1) + ":2:1");
    FrDestroy(tip);
    FrTraceJoin();
    // Destroying the active window activates the one below it.
    FrDestroy(w1);
    EXPECT_EQ(FrTraceJoin(), "A:" + std::to_string(w1) + ":2:0 A:" + std::to_string(w2) + ":2:1");
    EXPECT_EQ(TopLevels(), (std::vector<FrameId>{w2}));
    // Already active: told it lost and then gained activation.
    FrActivate(w2);
    EXPECT_EQ(FrTraceJoin(), "A:" + std::to_string(w2) + ":2:0 A:" + std::to_string(w2) + ":2:1");
    // Nothing top-level above: the active window only loses activation.
    FrActivate(FrCreate(0, 0, 9, nullptr, 0, nullptr));
    EXPECT_EQ(FrTraceJoin(), "A:" + std::to_string(w2) + ":2:0");
}

// ---- Timers ---------------------------------------------------------------------------

FrameId g_rearm = 0;
float g_rearmInterval = 0;
FrameId g_killOnFire = 0;
uint32_t TimerProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_TIMER) {
        auto* t = reinterpret_cast<FrTimerMsg*>(w);
        char buf[32];
        snprintf(buf, sizeof buf, "%u@%.2f", t->timerId, t->elapsed);
        FrRecord("T", msg, buf);
        if (msg->frameId == g_rearm) FrSetTimer(msg->frameId, t->timerId, g_rearmInterval);
        if (msg->frameId == g_killOnFire) FrDestroy(msg->frameId);
    }
    return FrDefProc(msg, w, l);
}

TEST_F(FrameTest, TimersFireOnTheFrameClock) {
    FrameId f = FrCreate(0, 0, 1, TimerProc, 0, nullptr);
    FrSetTimer(f, 1, 0.5f);
    FrTimerTick(0.2f);
    FrTimerTick(0.2f);
    EXPECT_EQ(FrTraceJoin(), "");
    FrTimerTick(0.2f);  // 0.6 >= 0.5: fires once, in the third frame
    EXPECT_EQ(FrTraceJoin(), "T:2:49:1@0.60");
    FrTimerTick(0.2f);
    EXPECT_EQ(FrTraceJoin(), "");
    // Interval 0: the next pass, with that pass's step.
    FrSetTimer(f, 2, 0);
    FrTimerTick(0.125f);
    EXPECT_EQ(FrTraceJoin(), "T:2:49:2@0.12");
    // Same id twice: both fire, in the order set, after an earlier-set timer.
    FrSetTimer(f, 4, 0.1f);
    FrSetTimer(f, 3, 0.1f);
    FrSetTimer(f, 3, 0.1f);
    FrTimerTick(0.25f);
    EXPECT_EQ(FrTraceJoin(), "T:2:49:4@0.25 T:2:49:3@0.25 T:2:49:3@0.25");
    FrSetTimer(f, 3, 0.1f);
    FrSetTimer(f, 3, 0.1f);
    FrKillTimer(f, 3);
    FrKillTimer(f, 99);
    FrTimerTick(1);
    EXPECT_EQ(FrTraceJoin(), "");
}

TEST_F(FrameTest, TimerReArmedFromItsOwnMessageWaitsForTheNextTick) {
    FrameId f = FrCreate(0, 0, 1, TimerProc, 0, nullptr);
    g_rearm = f;
    FrSetTimer(f, 1, 0);
    FrTimerTick(0.5f);
    FrTimerTick(0.5f);
    g_rearm = 0;
    FrTimerTick(0.5f);
    FrTimerTick(0.5f);
    // Once per tick while re-armed, once more for the last arming.
    EXPECT_EQ(FrTraceJoin(), "T:2:49:1@0.50 T:2:49:1@0.50 T:2:49:1@0.50");
}

// A periodic timer re-armed in its own message is advanced once more in the
// same pass, and only once though its frame rejoins the frame list: with
// 0.5 s and frames of 0.2 s it fires in frames 3, 5, 7, ... (0.2 + 0.2 + 0.2
// after the first arming, then the re-armed timer has 0.2 from the frame it
// fired in), each time with 0.6 s elapsed.
TEST_F(FrameTest, PeriodicTimerKeepsItsRhythm) {
    FrameId f = FrCreate(0, 0, 1, TimerProc, 0, nullptr);
    g_rearm = f;
    g_rearmInterval = 0.5f;
    FrSetTimer(f, 1, 0.5f);
    std::string fired;
    for (int frame = 1; frame <= 7; ++frame) {
        FrTimerTick(0.2f);
        if (FrTraceJoin() == "T:2:49:1@0.60") fired += std::to_string(frame) + " ";
    }
    g_rearm = 0;
    g_rearmInterval = 0;
    EXPECT_EQ(fired, "3 5 7 ");
    FrKillTimer(f, 1);
    // Re-armed with 0.3 s in a frame of 0.2 s, the next 0.2 s frame is due.
    FrSetTimer(f, 2, 0.1f);
    g_rearm = f;
    g_rearmInterval = 0.3f;
    FrTimerTick(0.2f);
    g_rearm = 0;
    g_rearmInterval = 0;
    EXPECT_EQ(FrTraceJoin(), "T:2:49:2@0.20");
    FrTimerTick(0.2f);
    EXPECT_EQ(FrTraceJoin(), "T:2:49:2@0.40");
}

// Re-armed with an interval no longer than the frame, a timer would fall due
// again in the same pass: it fires once per frame with that frame's step.
TEST_F(FrameTest, ShortTimerReArmedFiresOncePerPass) {
    FrameId f = FrCreate(0, 0, 1, TimerProc, 0, nullptr);
    g_rearm = f;
    g_rearmInterval = 0.1f;
    FrSetTimer(f, 1, 0.1f);
    FrTimerTick(0.25f);
    FrTimerTick(0.5f);
    g_rearm = 0;
    g_rearmInterval = 0;
    FrTimerTick(0.25f);
    FrTimerTick(0.25f);
    EXPECT_EQ(FrTraceJoin(), "T:2:49:1@0.25 T:2:49:1@0.50 T:2:49:1@0.25");
}

TEST_F(FrameTest, FrameDestroyedByItsTimerStopsOnlyItsOwnTimers) {
    FrameId a = FrCreate(0, 0, 1, TimerProc, 0, nullptr);
    FrameId b = FrCreate(0, 0, 2, TimerProc, 0, nullptr);
    FrSetTimer(a, 1, 0.1f);
    FrSetTimer(a, 2, 0.1f);
    FrSetTimer(b, 3, 0.1f);
    g_killOnFire = a;
    FrTimerTick(0.2f);
    g_killOnFire = 0;
    EXPECT_FALSE(FrIsValid(a));
    EXPECT_EQ(FrTraceJoin(), "T:2:49:1@0.20 T:3:49:3@0.20");
    FrTimerTick(1);
    EXPECT_EQ(FrTraceJoin(), "");
}

}  // namespace
