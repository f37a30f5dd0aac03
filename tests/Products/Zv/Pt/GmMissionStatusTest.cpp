// The mission status area: the countdown and its dimmed ready button, the
// tournament options, entries that come and go with the score box, the
// query that disables the third button, and the leader entry without a
// party.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Base/rtl/Log.h"
#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrTree.h"
#include "LogCapture.h"
#include "Products/Zv/Pt/GmMissionStatus.h"
#include "Products/Zv/Pt/ScoreBox.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"

namespace {

uint32_t g_msRefuse = 0;
// Pairs of message id and reported notice id, in order of arrival. SetUp doesn't empty this list,
// so a test that reads it must clear it first.
std::vector<std::pair<uint32_t, uint32_t>> g_msPressed;
// For both press events w points to the notice's id, so it is checked for null and read during the
// call.
uint32_t pMsListener(FrameMsg* msg, FrWord w, FrWord l) {
    if ((msg->msgId == GM_MSTATUS_EVT_READY_PRESSED ||
         msg->msgId == GM_MSTATUS_EVT_OTHER_PRESSED) &&
        w)
        g_msPressed.push_back({msg->msgId, *reinterpret_cast<const uint32_t*>(w)});
    return FrDefProc(msg, w, l);
}
// The query is answered through its argument: w points to a word owned by the sender, and a
// nonzero value written there refuses the button.
uint32_t pMsRefuser(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == GM_MSTATUS_EVT_OTHER_QUERY && w) *reinterpret_cast<uint32_t*>(w) = g_msRefuse;
    return FrDefProc(msg, w, l);
}

class GmMissionStatusTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        TimeSetContextTime(100000, TimeSecondsToFileTime(730900800));
        m_log = LogQueueOpen(0);
        g_msRefuse = 0;
    }
    void TearDown() override {
        // Frames go first, while the party and mission client state they may use still exists. The
        // log queue closes last, so anything logged during teardown still finds it open.
        FrDestroyChildren(m_parent);
        PyCliShutdown();
        MsCliShutdown();
        ControlTextTest::TearDown();
        LogQueueClose(m_log);
    }
    // Sends a tournament notice with the fixed id 9, the value the button test expects back. The
    // notice is a local whose address is broadcast, so it lives just as long as the call.
    static void Tournament(uint32_t options, uint32_t seconds, EncodedText text) {
        const GmMissionTournamentNotice n{text, options, 9, seconds};
        FrBroadcast(GM_MSTATUS_EVT_TOURNAMENT, reinterpret_cast<FrWord>(&n), 0);
    }
    static void Party(EncodedText text, uint32_t seconds) {
        const GmMissionPartyNotice n{text, 0, seconds};
        FrBroadcast(GM_MSTATUS_EVT_PARTY_NOTICE, reinterpret_cast<FrWord>(&n), 0);
    }
    LogQueueRec* m_log = nullptr;
};

// Each option bit maps to its own flags: 1 gives 3, 2 gives 8 and 4 gives 64. Combined options add
// up, so 7 gives 3 + 8 + 64 = 75.
TEST_F(GmMissionStatusTest, TournamentOptionsGiveTheButtons) {
    const uint32_t cases[][2] = {{0, 0}, {2, 8}, {4, 64}, {6, 72}, {1, 3}, {7, 75}};
    for (const auto& c : cases) EXPECT_EQ(GmMissionStatusTournamentFlags(c[0]), c[1]) << c[0];
}

// Time is moved by calling the step function directly. Steps of 0.25 are exact in binary, so the
// totals can be compared exactly: 45 - 40 * 0.25 = 35, then 35 - 20 * 0.25 = 30. The button is
// dimmed at exactly 30, so the limit is inclusive.
TEST_F(GmMissionStatusTest, CountdownDimsTheReadyButtonAtThirtySecondsAndStopsAtZero) {
    const FrameId c = Make(GmMissionStatus, 0, 400, 200);
    Tournament(1, 45, TextEncodeId(2));
    const FrameId e = FrGetChild(c, GM_MSTATUS_TOURNAMENT);
    ASSERT_NE(e, 0u);
    EXPECT_NE(FrGetChild(e, GM_MSTATUS_BTN_READY), 0u);
    EXPECT_NE(FrGetChild(e, GM_MSTATUS_CLOCK_TEXT), 0u);
    EXPECT_DOUBLE_EQ(GmMissionStatusGetTime(e), 45.0);
    for (int i = 0; i < 40; ++i) GmMissionStatusStep(e, 0.25f);  // 10 s
    EXPECT_DOUBLE_EQ(GmMissionStatusGetTime(e), 35.0);
    EXPECT_EQ(GmMissionStatusGetFlags(e) & GM_MSTATUS_READY_DIM, 0u);
    for (int i = 0; i < 20; ++i) GmMissionStatusStep(e, 0.25f);  // 30 s left
    EXPECT_NE(GmMissionStatusGetFlags(e) & GM_MSTATUS_READY_DIM, 0u);
    // Restarted above 30 seconds: normal again.
    Tournament(1, 40, TextEncodeId(2));
    // The entry is looked up again, so the check doesn't rely on the second notice keeping the
    // first one's frame.
    const FrameId again = FrGetChild(c, GM_MSTATUS_TOURNAMENT);
    EXPECT_EQ(GmMissionStatusGetFlags(again) & GM_MSTATUS_READY_DIM, 0u);
    // A countdown that runs out stays at 0.
    GmMissionStatusStep(again, 100.0f);
    // 40 - 100 would be -60; the time is held at 0 instead, and the further step below must not
    // move it.
    EXPECT_DOUBLE_EQ(GmMissionStatusGetTime(again), 0.0);
    GmMissionStatusStep(again, 1.0f);
    EXPECT_DOUBLE_EQ(GmMissionStatusGetTime(again), 0.0);
}

TEST_F(GmMissionStatusTest, EntriesComeAndGoAndTheScoreBoxShowsWithoutThem) {
    const FrameId c = Make(GmMissionStatus, 0, 400, 200);
    const FrameId score = FrGetChild(c, GM_MSTATUS_SCORE);
    ASSERT_NE(score, 0u);
    EXPECT_TRUE(FrHasHandler(score, ScoreBoxGroup)) << "the score boxes' group";
    Party(TextEncodeId(3), 0);
    ASSERT_NE(FrGetChild(c, GM_MSTATUS_PARTY), 0u);
    // A notice with 0 seconds gets no clock text, unlike the 45 second notice in the countdown
    // test.
    EXPECT_EQ(FrGetChild(FrGetChild(c, GM_MSTATUS_PARTY), GM_MSTATUS_CLOCK_TEXT), 0u);
    EXPECT_FALSE(FrIsVisible(score));
    // An empty text removes entry 1; entry 2 absent, the score box shows.
    Party(u"", 0);
    EXPECT_EQ(FrGetChild(c, GM_MSTATUS_PARTY), 0u);
    EXPECT_TRUE(FrIsVisible(score));
    // The mission clock entry leaves the score box shown.
    const GmMissionClockStart start{1, 0, TextEncodeId(4)};
    FrBroadcast(GM_MSTATUS_EVT_CLOCK_START, reinterpret_cast<FrWord>(&start), 0);
    ASSERT_NE(FrGetChild(c, GM_MSTATUS_CLOCK), 0u);
    EXPECT_TRUE(FrIsVisible(score));
    FrBroadcast(GM_MSTATUS_EVT_CLOCK_END, 0, 0);
    EXPECT_EQ(FrGetChild(c, GM_MSTATUS_CLOCK), 0u);
}

TEST_F(GmMissionStatusTest, ThirdButtonStartsDisabledWhenASubscriberRefuses) {
    const FrameId c = Make(GmMissionStatus, 0, 400, 200);
    const FrameId refuser = FrCreate(m_parent, 0, 2, pMsRefuser, 0, nullptr);
    // The refuser is no relative of the buttons, just another child of the test's parent, so the
    // query reaches it through this subscription.
    FrSubscribe(refuser, GM_MSTATUS_EVT_OTHER_QUERY);
    // The accepting case runs first and the refusing one last, which leaves the button disabled
    // for the enable event after the loop.
    for (uint32_t refuse : {0u, 1u}) {
        g_msRefuse = refuse;
        // Option 4 brings the third button. The answer must be set before this notice, because the
        // button's starting state is settled while the notice is handled.
        Tournament(4, 0, TextEncodeId(2));
        const FrameId button =
            FrGetChild(FrGetChild(c, GM_MSTATUS_TOURNAMENT), GM_MSTATUS_BTN_OTHER);
        ASSERT_NE(button, 0u);
        EXPECT_EQ(FrIsEnabled(button) != 0, refuse == 0) << refuse;
    }
    // The enable event lets it be pressed again.
    const uint32_t zero = 0;
    FrBroadcast(GM_MSTATUS_EVT_OTHER_ENABLE, reinterpret_cast<FrWord>(&zero), 0);
    EXPECT_TRUE(
        FrIsEnabled(FrGetChild(FrGetChild(c, GM_MSTATUS_TOURNAMENT), GM_MSTATUS_BTN_OTHER)));
}

TEST_F(GmMissionStatusTest, ButtonsReportTheNoticesId) {
    const FrameId c = Make(GmMissionStatus, 0, 400, 200);
    const FrameId listener = FrCreate(m_parent, 0, 3, pMsListener, 0, nullptr);
    FrSubscribe(listener, GM_MSTATUS_EVT_READY_PRESSED);
    FrSubscribe(listener, GM_MSTATUS_EVT_OTHER_PRESSED);
    g_msPressed.clear();
    // Options 1 and 4 together give one entry with both the ready button and the third button.
    Tournament(1 | 4, 0, TextEncodeId(2));
    const FrameId e = FrGetChild(c, GM_MSTATUS_TOURNAMENT);
    // The press is simulated by the notification a button sends to its parent, so no mouse input
    // or layout is needed.
    FrNotifyParent(FrGetChild(e, GM_MSTATUS_BTN_READY), FR_NOTIFY_ACTIVATED, 0, 0);
    FrNotifyParent(FrGetChild(e, GM_MSTATUS_BTN_OTHER), FR_NOTIFY_ACTIVATED, 0, 0);
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {uint32_t(GM_MSTATUS_EVT_READY_PRESSED), 9u}, {uint32_t(GM_MSTATUS_EVT_OTHER_PRESSED), 9u}};
    EXPECT_EQ(g_msPressed, expected);
}

TEST_F(GmMissionStatusTest, LeaderEntryWithoutAPartyIsLoggedAndSkipped) {
    const FrameId c = Make(GmMissionStatus, 0, 400, 200);
    const uint32_t on = 1;
    FrBroadcast(GM_MSTATUS_EVT_LEADER, reinterpret_cast<FrWord>(&on), 0);
    // Without a party the event creates no entry at all; the log line is the other trace of it.
    EXPECT_EQ(FrGetChild(c, GM_MSTATUS_PARTY), 0u);
    EXPECT_NE(LogCaptureTake(m_log).find("no first player"), std::string::npos);
    // With a party the leader's entry shows.
    PyCliSetOwnParty(12);
    PyCliPartyAddPlayer(12, 7, 1);
    FrBroadcast(GM_MSTATUS_EVT_LEADER, reinterpret_cast<FrWord>(&on), 0);
    const FrameId e = FrGetChild(c, GM_MSTATUS_PARTY);
    ASSERT_NE(e, 0u);
    // The leader's entry takes the same child id as a party notice, so the flag is what tells the
    // two apart.
    EXPECT_NE(GmMissionStatusGetFlags(e) & GM_MSTATUS_LEADER, 0u);
}

}  // namespace
