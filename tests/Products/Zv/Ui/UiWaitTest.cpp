// The network-wait dialog's hidden first three seconds (and command-line
// flag 7, which shows it at once); the countdown dialog from 15 to its
// notification, a stalled frame, an early close and its own copy of the text.

#include "Products/Zv/Ui/UiWait.h"

#include <gtest/gtest.h>

#include <string>

#include "Engine/Controls/CtlMsgDlg.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrTree.h"
#include "client/core/Param.h"

namespace {

using Text = std::u16string;

class UiWaitTest : public ControlTextTest {
protected:
    void TearDown() override {
        ParamSetFlag(7, 0);
        ControlTextTest::TearDown();
    }
    // Frames of dt seconds for a total of seconds.
    static void Run(float seconds, float dt = 0.1f) {
        for (float t = 0; t < seconds - 1e-4f; t += dt) FrTimerTick(dt);
    }
    static Text Shown(FrameId d) {
        const FrameId view = FrGetChild(d, DLGMSG_CHILD_TEXT);
        Array<char16_t> text;
        FrSendMsg(CtlQuery7FFFFFFC(view), CTLTEXTML_GETENCODED, 0, reinterpret_cast<FrWord>(&text));
        Text out = text.Count() ? Text(text.Data()) : Text();
        text.Free();
        return out;
    }
    static Text Count(const Text& own, uint32_t seconds) {
        return TextEncodeFmt(1416, TEXT_PARAM_TEXT1, own.c_str(), TEXT_PARAM_NUM1, seconds,
                             TEXT_PARAM_END);
    }
};

TEST_F(UiWaitTest, WaitDialogStaysHiddenForThreeSeconds) {
    const FrameId d = FrCreate(m_parent, 0, 3, DlgNetCancel, 0, nullptr);
    EXPECT_EQ(FrTestStyle(d, DLG_NET_CANCEL_STYLE), DLG_NET_CANCEL_STYLE);
    EXPECT_FALSE(FrIsVisible(d));
    Run(2.9f);
    EXPECT_FALSE(FrIsVisible(d));
    Run(0.2f);
    EXPECT_TRUE(FrIsVisible(d));
    // The dialog or, passed on by it, its first button.
    EXPECT_TRUE(FrGetFocus() && FrIsAncestorOf(d, FrGetFocus()));
    // Shown once: the timer is not set again.
    FrShow(d, 0);
    Run(5.f);
    EXPECT_FALSE(FrIsVisible(d));
    FrDestroy(d);
}

TEST_F(UiWaitTest, WaitDialogWithFlag7ShowsAtOnce) {
    ParamSetFlag(7, 1);
    const FrameId d = FrCreate(m_parent, 0, 3, DlgNetCancel, 0, nullptr);
    EXPECT_FALSE(FrIsVisible(d));  // created hidden: shown by the first frame
    FrTimerTick(0.016f);
    EXPECT_TRUE(FrIsVisible(d));
    // The dialog or, passed on by it, its first button.
    EXPECT_TRUE(FrGetFocus() && FrIsAncestorOf(d, FrGetFocus()));
    FrDestroy(d);
}

TEST_F(UiWaitTest, QuickRequestNeverShowsTheWaitDialog) {
    const FrameId d = FrCreate(m_parent, 0, 3, DlgNetCancel, 0, nullptr);
    Run(1.f);
    FrDestroy(d);
    Run(5.f);  // the destroyed dialog's timer is gone with it
    EXPECT_FALSE(FrIsValid(d));
    EXPECT_EQ(CtlNotesJoin(), "");
}

TEST_F(UiWaitTest, WaitDialogCancelLeavesTheClosingToItsCreator) {
    const FrameId d = FrCreate(m_parent, 0, 3, DlgNetCancel, 0, nullptr);
    EXPECT_TRUE(FrHasHandler(d, DlgMsgProc));
    EXPECT_EQ(Shown(d), Text(TextEncodeId(342)));
    const FrameId cancel = FrGetChild(d, DLGMSG_CHILD_BTN2);
    ASSERT_NE(cancel, 0u);
    FrNotifyParent(cancel, 6, 0, 0);
    EXPECT_EQ(CtlNotesJoin(), "7:0");
    EXPECT_TRUE(FrIsValid(d));
    FrDestroy(d);
}

TEST_F(UiWaitTest, WaitDialogRefusesAForeignTimer) {
    const FrameId d = FrCreate(m_parent, 0, 3, DlgNetCancel, 0, nullptr);
    FrTimerMsg t{4, 0.f};
    EXPECT_EXIT(FrMsgSendTop(d, FR_MSG_TIMER, reinterpret_cast<FrWord>(&t), 0),
                testing::ExitedWithCode(1), "");
    FrDestroy(d);
}

TEST_F(UiWaitTest, TimeoutCountsDownFrom15) {
    const Text own = TextEncodeId(1373);
    const FrameId d =
        FrCreate(m_parent, 0, 0, DlgTimeout, reinterpret_cast<FrWord>(own.c_str()), nullptr);
    EXPECT_EQ(FrTestStyle(d, DLG_TIMEOUT_STYLE), DLG_TIMEOUT_STYLE);
    EXPECT_TRUE(FrHasHandler(d, DlgMsgProc));
    EXPECT_EQ(Shown(d), own);
    DlgTimeoutStart(d, 15);
    FrTimerTick(0.05f);
    EXPECT_EQ(Shown(d), Count(own, 15));  // at once
    Run(0.9f);
    EXPECT_EQ(Shown(d), Count(own, 15));
    Run(0.2f);
    EXPECT_EQ(Shown(d), Count(own, 14));  // a second later
    Run(12.95f, 0.05f);
    EXPECT_EQ(Shown(d), Count(own, 1));
    EXPECT_EQ(CtlNotesJoin(), "");
    EXPECT_TRUE(FrIsValid(d));
    Run(1.f, 0.05f);  // 15 s after the start
    EXPECT_EQ(CtlNotesJoin(), "9:0");
    EXPECT_FALSE(FrIsValid(d));
}

TEST_F(UiWaitTest, StalledFrameCountsTheLostSecondsAtOnce) {
    const Text own = TextEncodeId(1373);
    const FrameId d =
        FrCreate(m_parent, 0, 0, DlgTimeout, reinterpret_cast<FrWord>(own.c_str()), nullptr);
    DlgTimeoutStart(d, 15);
    FrTimerTick(0.02f);
    EXPECT_EQ(Shown(d), Count(own, 15));
    FrTimerTick(4.0f);  // due after 1 s, delivered 3 s late
    EXPECT_EQ(Shown(d), Count(own, 11));
    FrTimerTick(1.0f);
    EXPECT_EQ(Shown(d), Count(own, 10));
    // A stall longer than what is left ends the count.
    FrTimerTick(60.f);
    EXPECT_EQ(CtlNotesJoin(), "9:0");
    EXPECT_FALSE(FrIsValid(d));
}

TEST_F(UiWaitTest, TimeoutKeepsItsOwnCopyOfTheText) {
    Text own = TextEncodeId(1373);
    const Text kept = own;
    const FrameId d =
        FrCreate(m_parent, 0, 0, DlgTimeout, reinterpret_cast<FrWord>(own.c_str()), nullptr);
    own.assign(own.size(), u'x');  // the caller's buffer is reused
    DlgTimeoutStart(d, 3);
    FrTimerTick(0.02f);
    EXPECT_EQ(Shown(d), Count(kept, 3));
    // The parent closes it early: no notification.
    FrDestroy(d);
    Run(5.f);
    EXPECT_EQ(CtlNotesJoin(), "");
}

TEST_F(UiWaitTest, TimeoutWithoutTextShowsTheCountAlone) {
    const FrameId d = FrCreate(m_parent, 0, 0, DlgTimeout, 0, nullptr);
    DlgTimeoutStart(d, 1);
    FrTimerTick(0.02f);
    EXPECT_EQ(Shown(d), Text(TextEncodeFmt(1416, TEXT_PARAM_NUM1, 1u, TEXT_PARAM_END)));
    Run(1.1f);
    EXPECT_EQ(CtlNotesJoin(), "9:0");
    EXPECT_FALSE(FrIsValid(d));
}

}  // namespace
