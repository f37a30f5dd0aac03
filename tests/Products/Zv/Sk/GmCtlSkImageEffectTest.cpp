// The rules of the skill picture's effects: key label images, the adrenaline
// fill's animation and blinking, the duration bar's values, and the recharge
// clock frame's end.
#include <gtest/gtest.h>

#include <cmath>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/graphics/GrTestUtil.h"
#include "Products/Zv/Sk/GmCtlSkImageEffect.h"

namespace {

TEST(GmSkEffectKeyLabel, ImagesByKeyCode) {
    const int32_t cases[][2] = {{117, -1}, {50, 1},  {49, 0},  {57, 8},  {95, 9},  {48, 9},
                                {96, 0},   {104, 8}, {32, 10}, {43, 21}, {44, -1}, {0, -1}};
    for (const auto& c : cases) EXPECT_EQ(GmSkEffectKeyImage(uint32_t(c[0])), c[1]) << c[0];
    EXPECT_DEATH(GmSkEffectKeyImage(118), "");
}

TEST(GmSkEffectAdrenaline, FramesStepEverySixteenthOfASecond) {
    GmSkEffectAdrenaline a = GmSkEffectAdrenalineMake(15, 0.05f);
    EXPECT_FALSE(GmSkEffectAdrenalineTick(&a, 0.01f));
    EXPECT_TRUE(GmSkEffectAdrenalineTick(&a, 0.01f));  // 0.07 s: the next frame, wrapping
    EXPECT_EQ(a.frame, 0u);
    EXPECT_EQ(a.phase, 0.0f);
    // Without a countdown the fill never blinks.
    for (int i = 0; i < 100; ++i) GmSkEffectAdrenalineTick(&a, 0.1f);
    EXPECT_EQ(a.blink, 0u);
}

TEST(GmSkEffectAdrenaline, CountdownBlinksOnlyInItsLastFourSecondsThenHides) {
    GmSkEffectAdrenaline a = GmSkEffectAdrenalineMake(0, 0);
    GmSkEffectAdrenalineCountdown(&a, 10);
    for (int i = 0; i < 59; ++i) GmSkEffectAdrenalineTick(&a, 0.1f);  // 5.9 s left
    EXPECT_EQ(a.blink, 0u);
    uint32_t toggles = 0, last = a.blink;
    for (int i = 0; i < 58; ++i) {  // down to 0.1 s
        GmSkEffectAdrenalineTick(&a, 0.1f);
        if (a.blink != last) ++toggles;
        last = a.blink;
    }
    EXPECT_GT(toggles, 3u);
    for (int i = 0; i < 3; ++i) GmSkEffectAdrenalineTick(&a, 0.1f);
    EXPECT_EQ(a.blink, 1u);
    EXPECT_EQ(GmSkEffectAdrenalineSplit(a, 0, 56), 0.0f);
    // A short countdown blinks at once.
    GmSkEffectAdrenaline b = GmSkEffectAdrenalineMake(0, 0);
    GmSkEffectAdrenalineCountdown(&b, 2);
    GmSkEffectAdrenalineTick(&b, 0.01f);
    EXPECT_EQ(b.blink, 1u);
    // The fill rises to the fraction of the height.
    GmSkEffectAdrenaline c = GmSkEffectAdrenalineMake(0, 0);
    c.fraction = 0.25f;
    EXPECT_FLOAT_EQ(GmSkEffectAdrenalineSplit(c, 0, 56), 14.0f);
}

TEST(GmSkEffectDuration, ValuesAndDrain) {
    uint32_t v = 1;
    float d = 1;
    GmSkEffectDurationValues(INFINITY, 5, 10000, &v, &d);
    EXPECT_EQ(v, 10000u);
    EXPECT_EQ(d, 0.0f);
    GmSkEffectDurationValues(3, 0, 10000, &v, &d);
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(d, 0.0f);
    // 10000 x 3 / 12 = 2500, draining 10000 / 12 a second.
    GmSkEffectDurationValues(3, 12, 10000, &v, &d);
    EXPECT_EQ(v, 2500u);
    EXPECT_NEAR(d, -833.3333f, 1e-3);
}

}  // namespace

// ---- The recharge clock frame, under a parent that records notifications ----

namespace {

class GmSkEffectClockFrameTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        m_recDevice.Stop();  // the engine fixture's devices below
        m_gr.SetUpEngine();
    }
    void TearDown() override {
        m_gr.TearDownEngine();
        ControlTest::TearDown();
    }
    struct Engine : GrTest {
        void SetUpEngine() { SetUp(); }
        void TearDownEngine() { TearDown(); }
        void TestBody() override {}
    } m_gr;
};

TEST_F(GmSkEffectClockFrameTest, EndsWithNotificationSixAfterTheRemainingTime) {
    const FrameId clock =
        FrCreate(m_parent, 128, GM_SK_EFFECT_CLOCK, GmSkEffectClockProc, 0, nullptr);
    ASSERT_NE(clock, 0u);
    CtlNotes().clear();
    // 1.5 s of 4 s left: the sweep starts at 2.5 s.
    const float times[2] = {1.5f, 4.0f};
    FrSendMsg(clock, GM_SK_EFFECT_CLOCK_START, reinterpret_cast<FrWord>(times), 0);
    // The frame time tick carries {smoothed, raw} seconds to its subscribers.
    const float dt[2] = {1.0f, 1.0f};
    FrMsgBroadcastSystem(FR_MSG_TIME_TICK, reinterpret_cast<FrWord>(dt), 0);
    EXPECT_EQ(CtlNotesJoin(), "");
    FrMsgBroadcastSystem(FR_MSG_TIME_TICK, reinterpret_cast<FrWord>(dt), 0);
    EXPECT_EQ(CtlNotesJoin(), "6:0");
    // Once ended the clock no longer listens to the tick.
    FrMsgBroadcastSystem(FR_MSG_TIME_TICK, reinterpret_cast<FrWord>(dt), 0);
    EXPECT_EQ(CtlNotesJoin(), "");
    FrDestroy(clock);
    EXPECT_EQ(GmClockLiveCount(), 0u);
}

// The duration bar over the controls' recording graphics.
class GmSkDurationBarTest : public ControlTest {};

TEST_F(GmSkDurationBarTest, FillsFromTheRemainingShareOfTheTotal) {
    const FrameId d =
        FrCreate(m_parent, 128, GM_SK_EFFECT_DURATION, GmSkEffectDurationBarProc, 0, nullptr);
    const FrameId bar = FrGetChild(d, 0);
    ASSERT_NE(bar, 0u);
    auto value = [&] {
        uint32_t v = 0;
        FrSendMsg(bar, CTLPROGRESS_GETVALUE, 0, reinterpret_cast<FrWord>(&v));
        return v;
    };
    uint32_t maximum = 0;
    FrSendMsg(bar, CTLPROGRESS_GETMAX, 0, reinterpret_cast<FrWord>(&maximum));
    EXPECT_EQ(maximum, 10000u);
    EXPECT_EQ(value(), 0u);
    // 3 s of 12: a quarter of 10000; an endless effect is full; no total is empty.
    const float cases[][3] = {{3, 12, 2500}, {INFINITY, 5, 10000}, {3, 0, 0}, {9, 10, 9000}};
    for (const auto& c : cases) {
        FrSendMsg(d, GM_SK_EFFECT_DURATION_SET, reinterpret_cast<FrWord>(c), 0);
        EXPECT_EQ(value(), uint32_t(c[2])) << c[0] << " of " << c[1];
    }
    // The bar is 85% of the picture wide and centred (the effect fills its parent).
    FrRectUpdateAll();
    const FrameRect r = FrRectGetFrame(bar), whole = FrRectGetFrame(d);
    EXPECT_NEAR(r.right - r.left, 0.85f * (whole.right - whole.left), 0.5f);
    EXPECT_NEAR((r.left + r.right) / 2, (whole.left + whole.right) / 2, 0.5f);
    FrDestroy(d);
}

// The download placeholder over a memory archive that first lacks the picture.
class GmSkDownloadTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        m_archive = FileArchiveAttach(FileMemArchiveCreate());
        FileArchiveSetDefault(m_archive);
    }
    void TearDown() override {
        FileArchiveSetDefault(nullptr);
        HandleClose(m_archive);
        ControlTest::TearDown();
    }
    HArchive m_archive = nullptr;
};

TEST_F(GmSkDownloadTest, StaysUntilThePictureArrivesThenFadesOut) {
    constexpr FileId kPicture = 0x5123;
    const FrameId d = FrCreate(m_parent, 128, GM_SK_EFFECT_DOWNLOAD, GmSkEffectDownloadProc,
                               FrWord(kPicture), nullptr);
    // Checked every second: without the file it stays opaque.
    for (int i = 0; i < 3; ++i) {
        FrTimerTick(1.05f);
        FrContentPass(1.0f);
    }
    EXPECT_FLOAT_EQ(FrGetAlpha(d), 1.0f);
    HFile f = FileOpenStream(nullptr, kPicture, 0, FILE_FLAG_WRITE, nullptr);
    ASSERT_NE(f, nullptr);
    const uint8_t byte = 1;
    EXPECT_EQ(FileWrite(f, &byte, 1), 1u);
    HandleClose(f);
    FrTimerTick(1.05f);
    // The fade takes 1.5 s.
    for (int i = 0; i < 4; ++i) FrContentPass(0.5f);
    EXPECT_FLOAT_EQ(FrGetAlpha(d), 0.0f);
    EXPECT_TRUE(FrIsValid(d));
    FrDestroy(d);
}

}  // namespace
