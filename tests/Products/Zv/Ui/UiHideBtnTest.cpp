// The interface-hide check box through the frame system's routing: its
// states (unticked, waiting, counting, hidden) driven by clicks, class
// message 65, frame timers, time ticks and the event scheduler's input; and
// the control that fades in while the mouse is over it.

#include "Products/Zv/Ui/UiHideBtn.h"

#include <gtest/gtest.h>

#include <string>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrCache.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "client/core/EvtApi.h"

namespace {

using Text = std::u16string;

Text g_caption;  // the last caption the button was given since it opened
const Text kUnset = u"unset";

uint32_t CaptionSpy(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == CTLBTN_SETTEXT) g_caption = reinterpret_cast<const char16_t*>(w);
    return FrDefProc(msg, w, l);
}

// Text 50513 alone.
Text Plain() { return TextEncodeId(50513); }

// Text 50513, a literal segment of one space (word 3, the space, word 1),
// then text 1130 with the minutes and seconds as literal strings.
Text Counting(const char16_t* seconds) {
    Text t = TextEncodeId(50513);
    t += char16_t(3);
    t += u' ';
    t += char16_t(1);
    t += char16_t(2);  // a further text item follows
    t += TextEncodeFmt(1130, TEXT_PARAM_STR1, u"00", TEXT_PARAM_STR2, seconds, TEXT_PARAM_END);
    return t;
}

class UiHideBtnTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        g_caption.clear();
        ASSERT_NE(EvtGetContextOrNull(), nullptr);
    }
    void TearDown() override {
        ControlTextTest::TearDown();
        UiHideBtnShutdownState();
    }
    FrameId Open() {
        const FrameId b = FrCreate(m_parent, 0, 1, UiCtlHideUi, 0, u"HideUi");
        FrPushHandler(b, CaptionSpy, 0);
        g_caption = kUnset;
        return b;
    }
    // One frame as the frame driver runs it: the time tick, then the timers.
    static void Frame(float seconds) {
        float times[2] = {seconds, seconds};
        FrMsgBroadcastSystem(FR_MSG_TIME_TICK, reinterpret_cast<FrWord>(times), 0);
        FrTimerTick(seconds);
    }
    static void Input(uint32_t type) {
        const uint32_t data[4] = {};
        EvtDispatch(&EvtGetContextOrNull()->handlers, EVT_MODE_LIVE, type, sizeof(data), data,
                    nullptr);
    }
    static bool Shown() { return FrIsInterfaceShown() && FrCacheIsEnabled(); }
};

TEST_F(UiHideBtnTest, IsACheckBoxCaptionedWithItsTextAndLeavesTheInterfaceShown) {
    const FrameId b = Open();
    EXPECT_NE(FrTestStyle(b, CTLBTN_STYLE_TOGGLE), 0u);
    EXPECT_EQ(CtlQuery66(b), 0u);
    Frame(5.0f);  // unticked: nothing pending
    Input(EVT_MOUSE_MOVE);
    EXPECT_TRUE(Shown());
    FrDestroy(b);
    EXPECT_TRUE(Shown());
}

TEST_F(UiHideBtnTest, TickedAndIdleCountsDownOnTheCaptionThenHides) {
    const FrameId b = Open();
    CtlSend64(b);  // a click ticks the box
    ASSERT_NE(CtlQuery66(b), 0u);
    const struct {
        float elapsed;
        const char16_t* seconds;  // null: the plain caption; empty: not set again
        bool shown;
    } steps[] = {
        {0.5f, u"", true},       // still within the one-second wait: unchanged
        {0.5f, u"10", true},     // the wait ends: clock at -10
        {0.5f, u"10", true},     // -9.5 floors to -10
        {0.5f, u"09", true},     // -9
        {8.5f, u"01", true},     // -0.5 floors to -1
        {0.5f, nullptr, false},  // 0: expired, the interface is hidden
        {3.0f, nullptr, false},  // no longer counting
    };
    for (const auto& s : steps) {
        Frame(s.elapsed);
        const Text want = !s.seconds ? Plain() : *s.seconds ? Counting(s.seconds) : kUnset;
        EXPECT_EQ(g_caption, want) << s.elapsed;
        EXPECT_EQ(Shown(), s.shown) << s.elapsed;
    }
    EXPECT_NE(TextIsValidEncoded(Counting(u"10").c_str()), 0u);
    FrDestroy(b);
}

TEST_F(UiHideBtnTest, AnyInputShowsTheInterfaceAndRestartsTheWait) {
    const uint32_t types[] = {EVT_MOUSE_MOVE, EVT_BUTTON_DOWN, EVT_KEY_DOWN};
    for (uint32_t type : types) {
        const FrameId b = Open();
        CtlSend65W(b, 1);  // switched on as the screen does from the preference
        EXPECT_NE(CtlQuery66(b), 0u);
        Frame(1.0f);
        Frame(2.0f);
        EXPECT_EQ(g_caption, Counting(u"08")) << type;
        Input(type);  // during the countdown
        EXPECT_EQ(g_caption, Plain()) << type;
        Frame(0.9f);
        EXPECT_EQ(g_caption, Plain()) << type;
        Frame(0.1f);
        EXPECT_EQ(g_caption, Counting(u"10")) << type;
        Frame(10.0f);
        EXPECT_FALSE(Shown()) << type;
        Input(type);  // while hidden
        EXPECT_TRUE(Shown()) << type;
        Input(type);  // a second input changes no count
        Frame(1.0f);
        EXPECT_EQ(g_caption, Counting(u"10")) << type;
        FrDestroy(b);
        EXPECT_TRUE(Shown()) << type;
    }
    Input(EVT_KEY_DOWN);  // no button: nobody listens
    EXPECT_TRUE(Shown());
}

TEST_F(UiHideBtnTest, UntickingStopsEverythingAndInputIsIgnored) {
    const struct {
        const char* how;
        void (*untick)(FrameId);
    } ways[] = {
        {"click", [](FrameId b) { CtlSend64(b); }},
        {"message 65", [](FrameId b) { CtlSend65W(b, 0); }},
    };
    for (const auto& w : ways) {
        const FrameId b = Open();
        CtlSend64(b);
        Frame(1.0f);
        ASSERT_EQ(g_caption, Counting(u"10")) << w.how;
        w.untick(b);
        EXPECT_EQ(CtlQuery66(b), 0u) << w.how;
        EXPECT_EQ(g_caption, Plain()) << w.how;
        Frame(20.0f);
        EXPECT_EQ(g_caption, Plain()) << w.how;
        EXPECT_TRUE(Shown()) << w.how;
        Input(EVT_MOUSE_MOVE);
        Frame(2.0f);
        EXPECT_EQ(g_caption, Plain()) << w.how;
        FrDestroy(b);
    }
}

TEST_F(UiHideBtnTest, DestroyingOrReplacingAHidingButtonShowsTheInterface) {
    FrameId b = Open();
    CtlSend64(b);
    Frame(1.0f);
    Frame(10.0f);
    ASSERT_FALSE(Shown());
    FrDestroy(b);
    EXPECT_TRUE(Shown());

    b = Open();
    CtlSend64(b);
    Frame(1.0f);
    Frame(10.0f);
    ASSERT_FALSE(Shown());
    const FrameId second = Open();  // replaces the first
    EXPECT_FALSE(FrIsValid(b));
    EXPECT_TRUE(Shown());
    Frame(20.0f);  // the new one is unticked: nothing happens
    EXPECT_TRUE(Shown());
    FrDestroy(second);
    EXPECT_TRUE(Shown());
}

TEST_F(UiHideBtnTest, TheBaseButtonsOwnTimerDoesNotStartTheCountdown) {
    const FrameId b = Open();
    CtlSend64(b);
    FrTimerMsg t{0, 1.0f};  // timer 0: the base button's blinking text
    FrMsgSendTop(b, FR_MSG_TIMER, reinterpret_cast<FrWord>(&t), 0);
    EXPECT_EQ(g_caption, kUnset);
    FrDestroy(b);
}

class UiFadeOnHoverTest : public ControlTest {
protected:
    static void Over(FrameId now, FrameId old) {
        FrMouseOverChange c{now, old};
        FrMsgBroadcastSystem(FR_MSG_MOUSE_OVER_CHANGED, reinterpret_cast<FrWord>(&c), 0);
        FrContentPass(0.5f);  // longer than the 0.2 s fade
    }
};

TEST_F(UiFadeOnHoverTest, FadesInWhileTheMouseIsOverItOrADescendant) {
    const FrameId f = Make(UiCtlFadeOnHover, 0, 100, 40);
    const FrameId child = Make(CtlParentProc, 0, 20, 20, 0, f);
    const FrameId other = Make(CtlParentProc, 0, 20, 20);
    EXPECT_FLOAT_EQ(FrGetAlpha(f), 0.7f);
    const struct {
        FrameId now, old;
        float alpha;
    } moves[] = {
        {child, other, 1.0f},  // in
        {f, child, 1.0f},      // both inside: no change
        {other, f, 0.7f},      // out
        {0, other, 0.7f},      // both outside
        {f, 0, 1.0f},          // in from nowhere
        {0, child, 0.7f},      // the old one inside, now none: out
    };
    for (const auto& m : moves) {
        Over(m.now, m.old);
        EXPECT_FLOAT_EQ(FrGetAlpha(f), m.alpha) << m.now << " " << m.old;
    }
    FrDestroy(f);
    FrDestroy(other);
}

}  // namespace
