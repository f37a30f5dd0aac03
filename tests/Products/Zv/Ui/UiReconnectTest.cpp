// The countdown timers (whole seconds by floor, minutes and seconds shown
// "%02i") and the reconnect dialog: its countdown from three seconds with
// "Yes" disabled, a long frame, and the two answers it passes to its parent.

#include "Products/Zv/Ui/UiReconnect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"

namespace {

using Text = std::u16string;

// Text 1130 with the two literal strings, as the description gives them.
Text pClock(const char16_t* minutes, const char16_t* seconds) {
    return TextEncodeFmt(1130, TEXT_PARAM_STR1, minutes, TEXT_PARAM_STR2, seconds, TEXT_PARAM_END);
}

// Encoded texts need the text service of an event context.
class UiTimerTest : public ControlTextTest {};

TEST_F(UiTimerTest, FormatShowsMinutesAndSecondsOfTheFlooredMagnitude) {
    const struct {
        float value;
        const char16_t* minutes;
        const char16_t* seconds;
    } cases[] = {
        {-125.5f, u"02", u"06"},  // floor -126: 2 minutes 6 seconds
        {-3.0f, u"00", u"03"},   {-2.5f, u"00", u"03"}, {0.0f, u"00", u"00"},
        {0.99f, u"00", u"00"},   {59.0f, u"00", u"59"}, {61.5f, u"01", u"01"},
        {3725.0f, u"62", u"05"},  // 62 minutes: no hours
    };
    for (const auto& c : cases) {
        const UiTimer t = c.value;
        EXPECT_EQ(Text(UiTimerFormat(&t)), pClock(c.minutes, c.seconds)) << c.value;
    }
}

TEST_F(UiTimerTest, AdvanceReportsTheNewWholeSecondAndWhetherItChanged) {
    UiTimer t = 0;
    UiTimerSet(&t, -3);
    EXPECT_EQ(UiTimerGetSeconds(&t), -3);
    const struct {
        float step;
        int32_t second;
        uint32_t changed;
    } steps[] = {{0.5f, -3, 0}, {0.5f, -2, 1}, {0.25f, -2, 0}, {2.0f, 0, 1}, {-0.5f, -1, 1}};
    for (const auto& s : steps) {
        uint32_t changed = 7;
        EXPECT_EQ(UiTimerAdvance(&t, s.step, &changed), s.second) << t;
        EXPECT_EQ(changed, s.changed) << t;
    }
}

class UiReconnectTest : public ControlTextTest {
protected:
    static void Tick(float seconds) {
        float times[2] = {seconds, seconds};
        FrMsgBroadcastSystem(FR_MSG_TIME_TICK, reinterpret_cast<FrWord>(times), 0);
    }
    FrameId Open(uint32_t countdown) {
        m_args = {countdown, TextEncodeId(47343)};
        return FrCreate(m_parent, 0, 9, UiReconnectProc, reinterpret_cast<FrWord>(&m_args),
                        nullptr);
    }
    static Text Clock(FrameId dialog) {
        Array<char16_t> text;
        CtlTextGet(FrGetChild(dialog, UI_RECONNECT_TIMER), &text);
        Text out = text.Count() ? Text(text.Data()) : Text();
        text.Free();
        return out;
    }
    UiReconnectArgs m_args{};
};

TEST_F(UiReconnectTest, CountdownShowsThreeTwoOneThenEnablesYes) {
    const FrameId d = Open(1);
    const FrameId yes = FrGetChild(d, UI_RECONNECT_YES);
    ASSERT_NE(yes, 0u);
    ASSERT_NE(FrGetChild(d, UI_RECONNECT_NO), 0u);
    ASSERT_NE(FrGetChild(d, UI_RECONNECT_MESSAGE), 0u);
    ASSERT_NE(FrGetChild(d, UI_RECONNECT_ICON), 0u);
    EXPECT_FALSE(FrIsEnabled(yes));
    EXPECT_EQ(Clock(d), pClock(u"00", u"03"));
    const struct {
        float elapsed;
        const char16_t* seconds;  // null: the countdown is over
    } steps[] = {{0.5f, u"03"}, {0.5f, u"02"}, {0.9f, u"02"}, {0.1f, u"01"}, {1.0f, nullptr}};
    for (const auto& s : steps) {
        Tick(s.elapsed);
        if (s.seconds) {
            EXPECT_EQ(Clock(d), pClock(u"00", s.seconds));
            EXPECT_FALSE(FrIsEnabled(yes));
        }
    }
    EXPECT_EQ(FrGetChild(d, UI_RECONNECT_TIMER), 0u);
    EXPECT_TRUE(FrIsEnabled(yes));
    Tick(5.0f);  // no longer listening: nothing comes back
    EXPECT_EQ(FrGetChild(d, UI_RECONNECT_TIMER), 0u);
    FrDestroy(d);
}

// Created as the game root creates it, the dialog stands in the middle of the
// screen, not at its parent's lower-left corner.
TEST_F(UiReconnectTest, TheDialogIsCentredOnTheScreen) {
    m_args = {0, TextEncodeId(47343)};
    const FrameId d = FrCreate(m_parent, UI_RECONNECT_STYLE, 9, UiReconnectProc,
                               reinterpret_cast<FrWord>(&m_args), nullptr);
    FrSetPosition(d, FrPoint{0, 0}, FrSize{400, 170});
    Paint();
    const FrSize screen = FrRectGetScreen();
    // The client area's corner on the screen, less the skin's margins.
    const FrPoint client = FrMapPoint(d, FrPoint{0, 0}, 0);
    const FrameRect margins = FrGetMargins(d);
    EXPECT_NEAR(client.x - margins.left, screen.width / 2 - 200, 1.0f);
    EXPECT_NEAR(client.y - margins.bottom, screen.height / 2 - 85, 1.0f);
    FrDestroy(d);
}

TEST_F(UiReconnectTest, ALongFrameEndsTheCountdownAtOnce) {
    const FrameId d = Open(1);
    Tick(40.0f);
    EXPECT_EQ(FrGetChild(d, UI_RECONNECT_TIMER), 0u);
    EXPECT_TRUE(FrIsEnabled(FrGetChild(d, UI_RECONNECT_YES)));
    FrDestroy(d);
}

// The text service with one file of 32 ids, so that texts 25 and 26 decode.
class UiReconnectLabelTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        TextServiceRegister();
        m_old = PropGetCurrent();
        m_context = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_context);
        FakeFiles::Reset();
        TextSetFileSource(FakeFiles::Request, 32);
        TextSetFileAccess(FakeFiles::Access());
        static const char16_t* const kNames[1] = {u"#0"};
        TextSetLanguageFiles(0, 1, kNames);
    }
    void TearDown() override {
        ControlTest::TearDown();
        PropSetCurrent(m_old);
        PropDestroy(m_context);
    }
    PropContext* m_old = nullptr;
    PropContext* m_context = nullptr;
};

// "Yes" and "No" draw their labels (texts 25 and 26) on the buttons' text layer.
TEST_F(UiReconnectLabelTest, ButtonsShowTheirLabels) {
    std::vector<Text> strings(27, u"-");
    strings[25] = u"Yes";
    strings[26] = u"No";
    FakeFiles::Files()[u"#0"] = FileOf(strings);
    UiReconnectArgs args{0, TextEncodeId(47343)};
    const FrameId d =
        FrCreate(m_parent, 0, 9, UiReconnectProc, reinterpret_cast<FrWord>(&args), nullptr);
    FrSetPosition(d, FrPoint{0, 0}, FrSize{400, 170});
    for (uint32_t child : {UI_RECONNECT_YES, UI_RECONNECT_NO})
        FrSetPosition(FrGetChild(d, child), FrPoint{child == UI_RECONNECT_YES ? 96.0f : 264.0f, 14},
                      FrSize{120, 28});
    for (int i = 0; i < 3; ++i) {  // asks for the text file, decodes it, draws
        Paint();
        TextPump(40);
    }
    Paint();
    for (uint32_t child : {UI_RECONNECT_YES, UI_RECONNECT_NO})
        EXPECT_EQ(FrContentLayerModelCount(FrGetChild(d, child), 6), 1u) << "button " << child;
    FrDestroy(d);
}

TEST_F(UiReconnectTest, AnswersReachTheParentAsYesAndNo) {
    const FrameId d = Open(0);
    EXPECT_EQ(FrGetChild(d, UI_RECONNECT_TIMER), 0u);
    const FrameId yes = FrGetChild(d, UI_RECONNECT_YES);
    const FrameId no = FrGetChild(d, UI_RECONNECT_NO);
    EXPECT_TRUE(FrIsEnabled(yes));
    CtlNotesJoin();
    FrNotifyParent(yes, 6, 0, 0);
    EXPECT_EQ(CtlNotesJoin(), "6:0");
    FrNotifyParent(no, 6, 0, 0);
    EXPECT_EQ(CtlNotesJoin(), "7:0");
    FrNotifyParent(no, 8, 0, 0);  // nothing else is passed on
    FrNotifyParent(FrGetChild(d, UI_RECONNECT_MESSAGE), 6, 0, 0);
    EXPECT_EQ(CtlNotesJoin(), "");
    FrDestroy(d);
}

TEST_F(UiReconnectTest, ADialogWithoutItsArgumentIsAProgrammingError) {
    EXPECT_DEATH(FrCreate(m_parent, 0, 9, UiReconnectProc, 0, nullptr), "no create argument");
}

}  // namespace
