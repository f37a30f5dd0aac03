// The notification panel in a frame queue: shown for its reading time plus
// a second, at least 4 s, then faded out and destroyed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmRows.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Ui/UiFrameQueue.h"
#include "Products/Zv/Win/GmNotifyText.h"
#include "client/game/CharCliQuest.h"

namespace {

TEST(GmNotifyTextTimeTest, ReadingTimePlusOneSecondAtLeastFour) {
    // One word of 4 characters reads in 1.0 + 4 x 0.075 = 1.3 s: the minimum 4.0 s.
    EXPECT_FLOAT_EQ(GmNotifyTextShownSeconds(1.3f), 4.0f);
    // 100 characters: 1.0 + 7.5 + 1.0 = 9.5 s.
    EXPECT_FLOAT_EQ(GmNotifyTextShownSeconds(8.5f), 9.5f);
}

class GmNotifyTextTest : public ControlTextTest {
protected:
    FrameId Queue() {
        static const uint32_t priority = 0;
        const FrameId q = FrCreate(m_parent, 0, 95, UiFrameQueue,
                                   reinterpret_cast<FrWord>(&priority), u"NotifyText");
        FrSetPosition(q, {0, 0}, {400, 100});
        return q;
    }
    static FrameId Add(FrameId queue, EncodedText* text) {
        UiPlacementChild c{0, 1, GmNotifyTextProc, reinterpret_cast<FrWord>(text)};
        FrameId panel = 0;
        FrSendMsg(queue, UI_QUEUE_ADD, reinterpret_cast<FrWord>(&c),
                  reinterpret_cast<FrWord>(&panel));
        return panel;
    }
    // Timers and fades advance together, a tenth of a second at a time.
    static void Run(float seconds) {
        for (int i = 0; i < int(seconds * 10 + 0.5f); ++i) {
            FrTimerTick(0.1f);
            FrContentPass(0.1f);
        }
    }
};

TEST_F(GmNotifyTextTest, LongTextStaysNineAndAHalfSecondsThenFadesAway) {
    Strings({u"Hi", std::u16string(100, u'x')});
    const FrameId queue = Queue();
    EncodedText text = TextEncodeId(1);
    const FrameId panel = Add(queue, &text);
    ASSERT_NE(panel, 0u);
    Decode();
    Run(1.2f);
    EXPECT_FLOAT_EQ(FrGetAlpha(panel), 1);
    Run(8.0f);  // 9.2 s: still shown
    ASSERT_TRUE(FrIsValid(panel));
    EXPECT_FLOAT_EQ(FrGetAlpha(panel), 1);
    Run(1.5f);  // past 9.5 s and the 1 s fade
    EXPECT_FALSE(FrIsValid(panel));
}

TEST_F(GmNotifyTextTest, ShortAndEmptyTextsStayTheMinimumFourSeconds) {
    Strings({u"Hi"});
    const FrameId queue = Queue();
    EncodedText text = TextEncodeId(0);
    const FrameId panel = Add(queue, &text);
    Decode();
    Run(3.8f);
    ASSERT_TRUE(FrIsValid(panel));
    EXPECT_FLOAT_EQ(FrGetAlpha(panel), 1);
    Run(1.5f);
    EXPECT_FALSE(FrIsValid(panel));
    // An empty text from the server does not hold the queue.
    EncodedText empty = u"";
    const FrameId blank = Add(queue, &empty);
    ASSERT_NE(blank, 0u);
    Run(5.5f);
    EXPECT_FALSE(FrIsValid(blank));
}

TEST_F(GmNotifyTextTest, TheViewsNoticeEventQueuesAPanelInItsPane) {
    Strings({u"Hi"});
    // The view's "NotifyText" pane (child 95) under a stand-in view.
    const FrameId view = FrCreate(m_parent, 0, 3, FrDefProc, 0, nullptr);
    static const uint32_t priority = 0;
    const FrameId pane =
        FrCreate(view, 0, 95, UiFrameQueue, reinterpret_cast<FrWord>(&priority), u"NotifyText");
    GmViewSetPopupProc(GM_POPUP_NOTIFY_TEXT, GmNotifyTextProc);
    EncodedText text = TextEncodeId(0);
    EXPECT_TRUE(GmViewShellEvent(view, 0x1000009f, reinterpret_cast<FrWord>(&text), 0));
    const FrameId panel = FrGetChild(pane, 0);
    ASSERT_NE(panel, 0u);
    Decode();
    Run(1.2f);
    EXPECT_FLOAT_EQ(FrGetAlpha(panel), 1);
    GmViewSetPopupProc(GM_POPUP_NOTIFY_TEXT, nullptr);
    FrDestroy(view);
}

// A quest the server reports reaches the pane as a notification of its name
// (text 1735); a quest without a name and an unknown quest queue nothing.
uint32_t pStandInView(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId >= 64 && GmViewShellEvent(msg->frameId, msg->msgId, w, l)) return 0;
    return FrDefProc(msg, w, l);
}

TEST_F(GmNotifyTextTest, AReportedQuestIsNoticedByItsName) {
    // A language of files of 1024 texts: range 0 holds the quest's name
    // (id 0), range 1 the notice (1735 = 1024 + 711).
    TextSetFileSource(FakeFiles::Request, 1024);
    static const char16_t* const names[2] = {u"#0", u"#1"};
    TextSetLanguageFiles(1, 2, names);
    TextSetLanguage(1);
    std::vector<std::u16string> range1(712, u"-");
    range1[711] = u"Quest: %str1%";
    FakeFiles::Files()[u"#0"] = FileOf({u"Ore Run"});
    FakeFiles::Files()[u"#1"] = FileOf(range1);
    const FrameId view = FrCreate(m_parent, 0, 3, pStandInView, 0, nullptr);
    FrSubscribe(view, 0x1000009f);
    static const uint32_t priority = 0;
    const FrameId pane =
        FrCreate(view, 0, 95, UiFrameQueue, reinterpret_cast<FrWord>(&priority), u"NotifyText");
    FrSetPosition(pane, {0, 0}, {400, 100});
    GmViewSetPopupProc(GM_POPUP_NOTIFY_TEXT, GmNotifyTextProc);
    const EncodedText oreRun = TextEncodeId(0);
    const CharCliQuest unnamed{7, 0, nullptr, u"", nullptr, 877, {}, 877, nullptr, nullptr};
    const CharCliQuest named{8, 0, nullptr, oreRun, nullptr, 877, {}, 877, nullptr, nullptr};
    CharCliQuestSet(&unnamed);
    CharCliQuestSet(&named);
    for (uint32_t id : {7u, 9u}) {
        const CharCliQuestEvent e{id, {}, 877, 0};
        EXPECT_TRUE(GmViewShellEvent(view, 0x10000147, reinterpret_cast<FrWord>(&e), 0));
        EXPECT_EQ(FrGetChild(pane, 0), 0u) << id;
    }
    const CharCliQuestEvent e{8, {}, 877, 0};
    EXPECT_TRUE(GmViewShellEvent(view, 0x10000147, reinterpret_cast<FrWord>(&e), 0));
    const FrameId panel = FrGetChild(pane, 0);
    ASSERT_NE(panel, 0u);
    Decode();
    Array<char16_t> plain;
    CtlTextGetPlain(FrGetChild(panel, 0), &plain);
    ASSERT_FALSE(plain.Empty());
    EXPECT_EQ(std::u16string(plain.Data()), u"Quest: Ore Run");
    GmViewSetPopupProc(GM_POPUP_NOTIFY_TEXT, nullptr);
    FrDestroy(view);
    CharCliQuestShutdown();
    TextSetLanguage(0);
}

}  // namespace
