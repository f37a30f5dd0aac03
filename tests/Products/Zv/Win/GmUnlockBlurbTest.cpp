// The unlock blurb in a frame queue: shown for the larger of its description's
// reading time and 6 s, plus a second, with one chat line on channel 10 as it
// starts; and the view's unlock events that queue it.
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
#include "Products/Zv/Win/GmUnlockBlurb.h"
#include "client/game/CharCli.h"
#include "client/game/CommCli.h"

namespace {

std::vector<std::u16string>& g_unlockChat() {
    static std::vector<std::u16string> lines;
    return lines;
}

TEST(GmUnlockBlurbTimeTest, DescriptionReadingTimeAtLeastSixPlusOneSecond) {
    struct Case {
        float read, shown;
    } const cases[] = {
        {0.0f, 7.0f},    // no description: 6.0 + 1.0
        {3.0f, 7.0f},    // reads in 3 s: the minimum
        {6.0f, 7.0f},    // the boundary
        {10.0f, 11.0f},  // reads in 10 s: 10 + 1
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(GmUnlockBlurbShownSeconds(c.read), c.shown) << c.read;
}

class GmUnlockBlurbTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        // The unlock texts lie above the fixture's first eight ids: a fresh
        // context whose one language file holds ids 0 to 1159.
        PropSetCurrent(m_old);
        PropDestroy(m_context);
        m_context = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_context);
        FakeFiles::Reset();
        TextSetFileSource(FakeFiles::Request, 1160);
        TextSetFileAccess(FakeFiles::Access());
        static const char16_t* const names[1] = {u"#0"};
        TextSetLanguageFiles(0, 1, names);
        g_unlockChat().clear();
        GameSetBroadcast([](uint32_t code, uintptr_t a, uintptr_t b) {
            if (code == COMM_EVENT_LINE && a == 10)
                g_unlockChat().emplace_back(reinterpret_cast<const char16_t*>(b));
        });
    }
    void TearDown() override {
        GameSetBroadcast(nullptr);
        CommCliShutdown();
        ControlTextTest::TearDown();
    }
    FrameId Queue() {
        static const uint32_t priority = 1;
        const FrameId q = FrCreate(m_parent, 0, 96, UiFrameQueue,
                                   reinterpret_cast<FrWord>(&priority), u"UnlockBlurb");
        FrSetPosition(q, {0, 0}, {400, 200});
        return q;
    }
    static FrameId Add(FrameId queue, const GmUnlockBlurbCreate* create) {
        UiPlacementChild c{0, 1, GmUnlockBlurbProc, reinterpret_cast<FrWord>(create)};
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
    // Shown fully before `shown` seconds since the start, gone a fade after.
    static void ExpectShownFor(FrameId panel, float shown) {
        Run(shown - 0.3f);
        ASSERT_TRUE(FrIsValid(panel));
        EXPECT_FLOAT_EQ(FrGetAlpha(panel), 1);
        Run(1.5f);
        EXPECT_FALSE(FrIsValid(panel));
    }
};

std::vector<std::u16string> UnlockStrings() {
    // Ids 1154 (reward header), 1157 (reward chat text) and 8 (a literal).
    std::vector<std::u16string> s(1160, u"x");
    s[8] = u"%str1%";
    s[1154] = u"Reward unlocked";
    s[1157] = u"You unlocked %str1%.";
    return s;
}

TEST_F(GmUnlockBlurbTest, RewardWithoutDescriptionStartsAtOnceAndStaysSevenSeconds) {
    Strings(UnlockStrings());
    const FrameId queue = Queue();
    EncodedText name = TextEncodeId(1);
    const GmUnlockReward reward{name, u"", 0};
    const GmUnlockBlurbCreate create{GM_UNLOCK_REWARD, &reward};
    const FrameId panel = Add(queue, &create);
    ASSERT_NE(panel, 0u);
    EXPECT_FLOAT_EQ(FrGetAlpha(panel), 0);
    Decode();
    Run(1.2f);
    EXPECT_FLOAT_EQ(FrGetAlpha(panel), 1);
    // One chat line on channel 10, the reward's text with its name.
    ASSERT_EQ(g_unlockChat().size(), 1u);
    EXPECT_EQ(g_unlockChat()[0],
              std::u16string(TextEncodeFmt(1157, TEXT_PARAM_TEXT1, name, TEXT_PARAM_END)));
    ExpectShownFor(panel, 7.0f - 1.2f);
    EXPECT_EQ(g_unlockChat().size(), 1u);
}

TEST_F(GmUnlockBlurbTest, LongDescriptionStaysItsReadingTimePlusOneSecond) {
    Strings(UnlockStrings());
    const FrameId queue = Queue();
    // 120 characters read in 1.0 + 120 x 0.075 = 10.0 s: shown 11.0 s.
    const std::u16string text(120, u'y');
    const GmUnlockReward reward{TextEncodeId(1), text.c_str(), 0};
    const GmUnlockBlurbCreate create{GM_UNLOCK_REWARD, &reward};
    const FrameId panel = Add(queue, &create);
    ASSERT_NE(panel, 0u);
    Decode();
    Run(0.1f);
    EXPECT_EQ(g_unlockChat().size(), 1u);
    ExpectShownFor(panel, 11.0f - 0.1f);
    // A second blurb waits for the first and posts its own single line.
    const FrameId second = Add(queue, &create);
    Decode();
    Run(0.5f);
    ASSERT_TRUE(FrIsValid(second));
    EXPECT_EQ(g_unlockChat().size(), 2u);
}

TEST_F(GmUnlockBlurbTest, DoubleClickClosesTheBlurbAndTheNextOneStarts) {
    Strings(UnlockStrings());
    const FrameId queue = Queue();
    const GmUnlockReward reward{TextEncodeId(1), u"", 0};
    const GmUnlockBlurbCreate create{GM_UNLOCK_REWARD, &reward};
    const FrameId first = Add(queue, &create);
    const FrameId second = Add(queue, &create);
    Decode();
    Run(1.2f);
    ASSERT_EQ(g_unlockChat().size(), 1u);
    // A single click keeps it; a double click over it closes it.
    FrameMouseMsg click{0, 0, 0, 0, 1, 0, 0};
    FrMsgSendTop(first, FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&click), 0);
    EXPECT_TRUE(FrIsValid(first));
    click.dbl = 1;
    FrMsgSendTop(first, FR_MSG_MOUSE_DOWN, reinterpret_cast<FrWord>(&click), 0);
    EXPECT_FALSE(FrIsValid(first));
    Run(1.2f);
    ASSERT_TRUE(FrIsValid(second));
    EXPECT_FLOAT_EQ(FrGetAlpha(second), 1);
    EXPECT_EQ(g_unlockChat().size(), 2u);
}

TEST_F(GmUnlockBlurbTest, UnlockEventsQueueABlurbInAPaneMadeWhenMissing) {
    Strings(UnlockStrings());
    const FrameId view = FrCreate(m_parent, 0, 3, FrDefProc, 0, nullptr);
    GmViewSetPopupProc(GM_POPUP_UNLOCK_BLURB, GmUnlockBlurbProc);
    // A map event whose second word is 0 is a refresh: no pane, no blurb.
    const uint32_t map[2] = {5, 0};
    EXPECT_TRUE(GmViewShellEvent(view, 0x100000bf, reinterpret_cast<FrWord>(map), 0));
    EXPECT_EQ(FrGetChild(view, 96), 0u);
    const GmUnlockReward reward{TextEncodeId(1), u"", 0};
    EXPECT_TRUE(GmViewShellEvent(view, 0x100000bd, reinterpret_cast<FrWord>(&reward), 0));
    const FrameId pane = FrGetChild(view, 96);
    ASSERT_NE(pane, 0u);
    EXPECT_EQ(FrTestStyle(pane, 1024u), 1024u);
    const FrameId panel = FrGetChild(pane, 0);
    ASSERT_NE(panel, 0u);
    Decode();
    Run(1.2f);
    EXPECT_FLOAT_EQ(FrGetAlpha(panel), 1);
    EXPECT_EQ(g_unlockChat().size(), 1u);
    Run(7.0f);
    EXPECT_FALSE(FrIsValid(panel));
    // A skill or a map the tables do not hold is queued, logged and leaves the
    // queue without a chat line.
    const uint32_t skill[1] = {3410};
    const uint32_t badMap[2] = {877, 1};
    struct Bad {
        uint32_t event;
        const uint32_t* record;
    } const bad[] = {{0x100000c0, skill}, {0x100000bf, badMap}};
    for (const Bad& b : bad) {
        EXPECT_TRUE(GmViewShellEvent(view, b.event, reinterpret_cast<FrWord>(b.record), 0));
        // The pane may have gone with its last panel: it is made when missing.
        const FrameId again = FrGetChild(view, 96);
        ASSERT_NE(again, 0u) << std::hex << b.event;
        const FrameId dropped = FrGetChild(again, 0);
        ASSERT_NE(dropped, 0u) << std::hex << b.event;
        Run(1.5f);
        EXPECT_FALSE(FrIsValid(dropped)) << std::hex << b.event;
    }
    EXPECT_EQ(g_unlockChat().size(), 1u);
    GmViewSetPopupProc(GM_POPUP_UNLOCK_BLURB, nullptr);
    FrDestroy(view);
}

}  // namespace
