// The agent dialogue panel: its display time, the 4 s limit while another
// line waits, hurrying, and the view's dialogue event that queues it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmRows.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Ui/UiFrameQueue.h"
#include "Products/Zv/Win/GmAgentDialogue.h"

namespace {

struct DlgTestState {
    uint32_t nowMs = 1000;
    uint32_t otherWaiting = 0;                // the stand-in queue's answer to code 11
    std::vector<uint32_t> codes;              // what the panel told its parent
    std::vector<std::vector<FrWord>> speech;  // speech lines broadcast
};
DlgTestState& DlgState() {
    static DlgTestState s;
    return s;
}
uint32_t DlgClock() { return DlgState().nowMs; }

// A stand-in queue: agrees to every start and answers whether another waits.
uint32_t DlgQueueProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        DlgState().codes.push_back(n->code);
        if (n->code == UI_QUEUE_NOTIFY_HAS_NEXT && n->word2)
            *reinterpret_cast<FrWord*>(n->word2) = DlgState().otherWaiting;
        return 0;
    }
    return FrDefProc(msg, w, l);
}

uint32_t DlgSpeechProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == GM_EVENT_SPEECH_LINE && w) {
        const auto* r = reinterpret_cast<const FrWord*>(w);
        DlgState().speech.emplace_back(r, r + 5);
        return 0;
    }
    return FrDefProc(msg, w, l);
}

TEST(GmAgentDialogueTimeTest, FourSecondsOnlyForALongLineWithAnotherWaiting) {
    struct Case {
        float display;
        bool waiting;
        float timer;
    } cases[] = {
        {10.0f, true, 4.0f},    // a 10 s line while another waits
        {10.0f, false, 11.0f},  // the same line alone: 10 + 1 s fade
        {3.0f, true, 4.0f},     // a short line keeps its own 3 + 1 s
        {4.0f, true, 5.0f},     // exactly 4 s is not above the limit
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(GmAgentDialogueTimerSeconds(c.display, c.waiting), c.timer)
            << c.display << " " << c.waiting;
}

class GmAgentDialogueTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        DlgState() = DlgTestState{};
        GmAgentDialogueSetClock(DlgClock);
        m_queue = FrCreate(m_parent, 0, 91, DlgQueueProc, 0, nullptr);
        FrSetPosition(m_queue, {0, 0}, {500, 200});
    }
    void TearDown() override {
        GmAgentDialogueSetClock(nullptr);
        ControlTextTest::TearDown();
    }
    FrameId Panel(uint32_t displayMs) {
        m_line = GmAgentDialogueLine{77, TextEncodeId(0), TextEncodeId(1), displayMs, 1};
        const FrameId p = FrCreate(m_queue, 0, 77, GmAgentDialogueProc,
                                   reinterpret_cast<FrWord>(&m_line), nullptr);
        FrSetPosition(p, {0, 0}, {400, 100});
        return p;
    }
    // Timers, fades and the clock advance together, a tenth of a second at a time.
    static void Run(float seconds) {
        for (int i = 0; i < int(seconds * 10 + 0.5f); ++i) {
            FrTimerTick(0.1f);
            FrContentPass(0.1f);
            DlgState().nowMs += 100;
        }
    }
    static size_t Count(uint32_t code) {
        size_t n = 0;
        for (uint32_t c : DlgState().codes) n += c == code;
        return n;
    }
    FrameId m_queue = 0;
    GmAgentDialogueLine m_line{};
};

TEST_F(GmAgentDialogueTest, DerivedTimeIsTheReadingTimeOfTheWords) {
    // 40 characters read in 1.0 + 40 x 0.075 = 4.0 s; the panel fades out after 5.0 s.
    Strings({u"Guard", std::u16string(40, u'a')});
    const FrameId panel = Panel(0);
    EXPECT_FLOAT_EQ(FrGetAlpha(panel), 0);
    // Agent 77 has no model: the name and the words, no portrait.
    EXPECT_NE(FrGetChild(panel, 0), 0u);
    EXPECT_NE(FrGetChild(panel, 1), 0u);
    EXPECT_EQ(FrGetChild(panel, 2), 0u);
    Decode();
    EXPECT_EQ(Count(UI_QUEUE_NOTIFY_IS_CURRENT), 1u);
    Run(4.8f);
    EXPECT_FLOAT_EQ(FrGetAlpha(panel), 1);
    EXPECT_EQ(Count(UI_QUEUE_NOTIFY_RELEASE), 0u);
    Run(0.4f);  // past 5.0 s: fading out, the queue told once
    EXPECT_EQ(Count(UI_QUEUE_NOTIFY_RELEASE), 1u);
    EXPECT_LT(FrGetAlpha(panel), 1);
    Run(1.2f);
    EXPECT_FALSE(FrIsValid(panel));
}

TEST_F(GmAgentDialogueTest, ALongLineStaysFourSecondsWhileAnotherWaits) {
    Strings({u"Guard", u"Halt"});
    DlgState().otherWaiting = 1;
    const FrameId panel = Panel(10000);
    Decode();
    Run(3.8f);
    EXPECT_FLOAT_EQ(FrGetAlpha(panel), 1);
    Run(0.4f);
    EXPECT_EQ(Count(UI_QUEUE_NOTIFY_RELEASE), 1u);
}

TEST_F(GmAgentDialogueTest, HurryingShortensTheRestOrHidesAfterFourSeconds) {
    Strings({u"Guard", u"Halt"});
    const FrameId early = Panel(10000);
    Decode();
    Run(2.5f);
    // 2.5 s after the start: 4.0 - 2.5 = 1.5 s remain.
    FrSendMsg(early, UI_QUEUED_OTHER_WAITING, 0, 0);
    Run(1.4f);
    EXPECT_EQ(Count(UI_QUEUE_NOTIFY_RELEASE), 0u);
    EXPECT_FLOAT_EQ(FrGetAlpha(early), 1);
    Run(0.2f);
    EXPECT_EQ(Count(UI_QUEUE_NOTIFY_RELEASE), 1u);
    Run(1.2f);
    EXPECT_FALSE(FrIsValid(early));

    DlgState().codes.clear();
    const FrameId late = Panel(10000);
    Decode();
    Run(4.5f);
    FrSendMsg(late, UI_QUEUED_OTHER_WAITING, 0, 0);
    EXPECT_EQ(Count(UI_QUEUE_NOTIFY_RELEASE), 1u) << "hidden at once after 4 s";
    Run(1.2f);
    EXPECT_FALSE(FrIsValid(late));
}

TEST_F(GmAgentDialogueTest, DismissHidesWithoutTellingTheQueue) {
    Strings({u"Guard", u"Halt"});
    const FrameId panel = Panel(10000);
    Decode();
    Run(1.5f);
    uint32_t keep = 1;
    FrSendMsg(panel, UI_QUEUED_DISMISS_QUERY, reinterpret_cast<FrWord>(&keep), 0);
    EXPECT_EQ(keep, 0u);
    Run(1.2f);
    EXPECT_FALSE(FrIsValid(panel));
    EXPECT_EQ(Count(UI_QUEUE_NOTIFY_RELEASE), 0u);
}

TEST_F(GmAgentDialogueTest, ViewEventQueuesOnTheSideItNamesWithOneSpeechLine) {
    Strings({u"Guard", u"Halt"});
    const FrameId listener = FrCreate(m_parent, 0, 9, DlgSpeechProc, 0, nullptr);
    FrSubscribe(listener, GM_EVENT_SPEECH_LINE);
    const FrameId view = FrCreate(m_parent, 0, 3, FrDefProc, 0, nullptr);
    static const uint32_t priority = 3;
    const FrameId left =
        FrCreate(view, 0, 91, UiFrameQueue, reinterpret_cast<FrWord>(&priority), u"NpcDialogue1");
    const FrameId right =
        FrCreate(view, 0, 92, UiFrameQueue, reinterpret_cast<FrWord>(&priority), u"NpcDialogue2");
    GmViewSetPopupProc(GM_POPUP_AGENT_DIALOGUE, GmAgentDialogueProc);
    const EncodedText name = TextEncodeId(0), words = TextEncodeId(1);
    const FrWord toLeft[5] = {41, reinterpret_cast<FrWord>(name), reinterpret_cast<FrWord>(words),
                              0, 1};
    const FrWord toRight[5] = {42, reinterpret_cast<FrWord>(name), reinterpret_cast<FrWord>(words),
                               0, 0};
    EXPECT_TRUE(GmViewShellEvent(view, 0x1000000c, reinterpret_cast<FrWord>(toLeft), 0));
    EXPECT_TRUE(GmViewShellEvent(view, 0x1000000c, reinterpret_cast<FrWord>(toRight), 0));
    const FrameId a = FrGetChild(left, 41), b = FrGetChild(right, 42);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_FALSE(FrTestStyle(a, GM_DIALOGUE_STYLE_RIGHT));
    EXPECT_TRUE(FrTestStyle(b, GM_DIALOGUE_STYLE_RIGHT));
    // A chat line with its bubble per line: {11, words, name, agent, not silent}.
    ASSERT_EQ(DlgState().speech.size(), 2u);
    EXPECT_EQ(DlgState().speech[0], (std::vector<FrWord>{11, reinterpret_cast<FrWord>(words),
                                                         reinterpret_cast<FrWord>(name), 41, 0}));
    // A line whose words are not a valid encoded text is dropped.
    const char16_t damaged[] = {0x0001, 0};
    const FrWord bad[5] = {43, reinterpret_cast<FrWord>(name), reinterpret_cast<FrWord>(damaged), 0,
                           1};
    EXPECT_TRUE(GmViewShellEvent(view, 0x1000000c, reinterpret_cast<FrWord>(bad), 0));
    EXPECT_EQ(FrGetChild(left, 43), 0u);
    EXPECT_EQ(DlgState().speech.size(), 2u);
    Decode();
    GmViewSetPopupProc(GM_POPUP_AGENT_DIALOGUE, nullptr);
    FrDestroy(view);
    FrDestroy(listener);
}

}  // namespace
