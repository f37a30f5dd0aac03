#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/core/EvtApi.h"
#include "platform/ExeTime.h"

namespace {

std::vector<std::string> g_log;
uint32_t g_exits;
uint32_t g_pollAdds;
uint32_t g_pollRemoves;
uint32_t g_wakes;

void pPollAdd(ExePollProc) { ++g_pollAdds; }
void pPollRemove(ExePollProc) { ++g_pollRemoves; }
void pExit() { ++g_exits; }
void pWake() { ++g_wakes; }

const EvtPlatformHooks kHooks{pPollAdd, pPollRemove, pExit, pWake};

// Runs passes until no context is left (bounded).
void pRunUntilGone(uint32_t now) {
    for (int i = 0; i < 50 && EvtSchedulerUsers() != 0; ++i) EvtSchedulerPass(now + i * 100, 1);
}

class EvtApiTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EvtSchedulerUsers(), 0u);
        EvtSchedulerReset();
        EvtSetPlatformHooks(&kHooks);
        g_log.clear();
        g_exits = g_pollAdds = g_pollRemoves = g_wakes = 0;
    }
    void TearDown() override {
        if (EvtSchedulerUsers() != 0) {
            EvtRequestQuit();
            pRunUntilGone(ExeTimeGetMs() + 1000);
        }
        EvtSetPlatformHooks(nullptr);
        EvtSchedulerReset();
    }
};

void pFrameA(const EvtDispatchInfo*, const void*) { g_log.push_back("A"); }
void pFrameB(const EvtDispatchInfo*, const void*) { g_log.push_back("B"); }
void pStartA(const EvtDispatchInfo*, const void*) {
    g_log.push_back("startA");
    EvtAddHandler(EVT_FRAME, pFrameA, 0);
}
void pStartB(const EvtDispatchInfo*, const void*) {
    g_log.push_back("startB");
    EvtAddHandler(EVT_FRAME, pFrameB, 0);
}

}  // namespace

TEST(EvtFrameRate, IntervalFromFps) {
    struct {
        uint32_t fps, interval;
    } cases[] = {{0, 0}, {60, 17}, {1000, 1}, {1001, 1}, {30, 34}, {0xFFFFFFFFu, 1}};
    for (auto c : cases) {
        EvtSetFrameRate(c.fps);
        EXPECT_EQ(EvtGetFrameInterval(), c.interval) << c.fps;
    }
    EvtSetFrameRate(0);
}

TEST_F(EvtApiTest, QuitBeforeAnyContextSetsTheExitAtOnce) {
    EvtRequestQuit();
    EXPECT_EQ(g_exits, 1u);
    EXPECT_EQ(g_pollAdds, 0u);
    // A context started after the quit is never run.
    EXPECT_EQ(EvtStartContext(pStartA, 0, nullptr), 0u);
    EXPECT_EQ(EvtSchedulerUsers(), 0u);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(EvtApiTest, ContextsRunInDueOrderAndOncePerPass) {
    EvtSetFrameRate(10);                   // 100 ms
    uint32_t now = ExeTimeGetMs() + 1000;  // past the creation time of every context below
    ASSERT_EQ(EvtStartContext(pStartA, 0, nullptr), 1u);
    EXPECT_EQ(g_pollAdds, 1u);
    EvtSchedulerPass(now, 1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"startA"}));
    // B is due now; A only 100 ms after its run.
    ASSERT_EQ(EvtStartContext(pStartB, 0, nullptr), 1u);
    g_log.clear();
    // After B's run the pass asks to come back when A is due, 50 ms later.
    EXPECT_EQ(EvtSchedulerPass(now + 50, 1), 50u);
    EXPECT_EQ(g_log, (std::vector<std::string>{"startB"}));
    g_log.clear();
    // Both due: A (due now+100) before B (due now+150); each once even though
    // the interval has passed again by the pass's own clock.
    EvtSchedulerPass(now + 1000, 1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(g_exits, 0u);
}

// The pass tells the worker how long it may sleep; whatever makes a context
// due sooner than that wakes the workers.
TEST_F(EvtApiTest, WorkersSleepUntilAContextIsDueOrAWake) {
    EvtSetFrameRate(10);  // 100 ms
    uint32_t now = ExeTimeGetMs() + 1000;
    ASSERT_EQ(EvtStartContext(pStartA, 0, nullptr), 1u);
    EXPECT_EQ(g_wakes, 1u);  // a new context is due at once
    EXPECT_EQ(EvtSchedulerPass(now, 1), 100u);
    EXPECT_EQ(g_log, (std::vector<std::string>{"startA"}));
    g_log.clear();
    // Early: nothing runs, the worker sleeps for the rest of the interval.
    EXPECT_EQ(EvtSchedulerPass(now + 30, 1), 70u);
    EXPECT_TRUE(g_log.empty());
    // The other worker may not run A (bound to worker 1) and has nothing due.
    EXPECT_EQ(EvtSchedulerPass(now + 30, 2), 0xFFFFFFFFu);
    EXPECT_TRUE(g_log.empty());
    // Without a frame rate a context that ran is due again at once: the
    // next pass follows without a pause.
    EvtSetFrameRate(0);
    EXPECT_EQ(EvtSchedulerPass(now + 100, 1), 0u);
    EXPECT_EQ(g_log, (std::vector<std::string>{"A"}));
    EvtSetFrameRate(10);
    EXPECT_EQ(EvtSchedulerPass(now + 101, 1), 100u);
    // A quit makes every context due now.
    const uint32_t wakes = g_wakes;
    EvtRequestQuit();
    EXPECT_EQ(g_wakes, wakes + 1);
    EXPECT_EQ(EvtSchedulerPass(now + 102, 1), 0xFFFFFFFFu);
    EXPECT_EQ(EvtSchedulerUsers(), 0u);
    EXPECT_EQ(g_exits, 1u);
}

namespace {

uint32_t g_quitSeen;
uint32_t g_frames;
EvtContext* g_context;
uint32_t g_slices[4];
uint32_t g_sliceCount;

void pOnQuit(const EvtDispatchInfo* info, const void*) {
    EXPECT_EQ(info->mode, EVT_MODE_LIVE);
    ++g_quitSeen;
}
void pOnFrame(const EvtDispatchInfo* info, const void*) {
    EXPECT_NE(info->out, nullptr);
    ++g_frames;
}
void pOnSlice(const EvtDispatchInfo*, const void* data) {
    if (g_sliceCount < 4) g_slices[g_sliceCount++] = *static_cast<const uint32_t*>(data);
}
std::string g_posted;
void pOnPost(const EvtDispatchInfo* info, const void* data) {
    const auto* w = static_cast<const uint32_t*>(data);
    g_posted = std::to_string(w[0]) + ":" + std::to_string(w[1]) + ":" +
               std::string(reinterpret_cast<const char*>(w + 3), w[2]);
    EXPECT_EQ(info->size, 12 + w[2]);
}
void pStartFull(const EvtDispatchInfo* info, const void* data) {
    EXPECT_EQ(info->size, EVT_START_HEADER + 5);
    EXPECT_EQ(std::string(static_cast<const char*>(data) + EVT_START_HEADER, 5), "hello");
    g_context = EvtGetContext();
    EvtAddHandler(EVT_QUIT, pOnQuit, 0);
    EvtAddHandler(EVT_FRAME, pOnFrame, 0);
    EvtAddHandler(EVT_TIME_SLICE, pOnSlice, 0);
    EvtAddHandler(EVT_POSTED, pOnPost, 0);
}

}  // namespace

TEST_F(EvtApiTest, LifeOfAContextFromStartToExit) {
    g_quitSeen = g_frames = g_sliceCount = 0;
    g_context = nullptr;
    g_posted.clear();
    uint32_t now = ExeTimeGetMs() + 1000;  // past the creation time of every context below
    ASSERT_EQ(EvtStartContext(pStartFull, 5, "hello"), 1u);
    EvtSchedulerPass(now, 1);
    ASSERT_NE(g_context, nullptr);
    EXPECT_EQ(g_frames, 0u);
    EXPECT_EQ(EvtPost(g_context, 3, 44, "xy", 2), 1u);
    EvtSchedulerPass(now + 700000, 1);  // a long pause is reported as 600000 ms
    EXPECT_EQ(g_frames, 1u);
    ASSERT_EQ(g_sliceCount, 1u);
    EXPECT_EQ(g_slices[0], EVT_MAX_ELAPSED);
    EXPECT_EQ(g_posted, "44:3:xy");
    EvtRequestQuit();
    EXPECT_EQ(g_exits, 0u);
    EvtSchedulerPass(now + 700010, 1);
    EXPECT_EQ(g_quitSeen, 1u);
    EXPECT_EQ(g_frames, 1u);  // the quit run dispatches no frame
    EXPECT_EQ(EvtSchedulerUsers(), 0u);
    EXPECT_EQ(g_exits, 1u);
    EXPECT_EQ(g_pollRemoves, 1u);
}

namespace {

void pStartQuitting(const EvtDispatchInfo*, const void*) {
    g_context = EvtGetContext();
    EvtAddHandler(EVT_QUIT, pOnQuit, 0);
    EvtQuitContext();
}

}  // namespace

TEST_F(EvtApiTest, PostAfterTheQuitWasQueuedIsRefused) {
    g_quitSeen = 0;
    uint32_t now = ExeTimeGetMs() + 1000;  // past the creation time of every context below
    ASSERT_EQ(EvtStartContext(pStartQuitting, 0, nullptr), 1u);
    EvtSchedulerPass(now, 1);
    ASSERT_NE(g_context, nullptr);
    EXPECT_EQ(EvtPost(g_context, 1, 2, "a", 1), 0u);
    EvtSchedulerPass(now + 10, 1);
    EXPECT_EQ(g_quitSeen, 1u);
    EXPECT_EQ(EvtSchedulerUsers(), 0u);
    EXPECT_EQ(g_exits, 1u);
}

namespace {

std::vector<float> g_timerSeconds;
void pTimer(const EvtDispatchInfo*, const void* data) {
    g_timerSeconds.push_back(static_cast<const EvtTimerCall*>(data)->seconds);
}
void pStartTimers(const EvtDispatchInfo*, const void*) {
    EvtTimerSet(pTimer, 1, 0.0005f);
    EvtTimerSet(pTimer, 2, 1.0f);
    EvtTimerSet(pTimer, 2, 1.0f);
    EvtTimerKill(pTimer, 2);
}

}  // namespace

TEST_F(EvtApiTest, TimersFireInFrameTicksOfContextTime) {
    g_timerSeconds.clear();
    uint32_t now = ExeTimeGetMs() + 1000;  // past the creation time of every context below
    ASSERT_EQ(EvtStartContext(pStartTimers, 0, nullptr), 1u);
    EvtSchedulerPass(now, 1);
    EXPECT_TRUE(g_timerSeconds.empty());  // the start run has no frame tick
    EvtSchedulerPass(now + 1, 1);
    ASSERT_EQ(g_timerSeconds.size(), 1u);  // the 0.0005 s timer was due at once
    EvtSchedulerPass(now + 1500, 1);
    ASSERT_EQ(g_timerSeconds.size(), 2u);  // one of the two 1 s timers was killed
    EXPECT_GE(g_timerSeconds[1], 1.0f);
    EvtSchedulerPass(now + 3000, 1);
    EXPECT_EQ(g_timerSeconds.size(), 2u);
}

TEST(EvtApiDeathTest, ReservedAndOutOfRangeTypesAreFatal) {
    EXPECT_EXIT(
        {
            PropContext* p = PropCreate(PROP_FLAG_INTERACTIVE);
            PropSetCurrent(p);
            EvtAddHandler(EVT_TYPE_TIMER, pFrameA, 0);
        },
        testing::ExitedWithCode(1), "EvtApi");
    EXPECT_EXIT(
        {
            PropContext* p = PropCreate(PROP_FLAG_INTERACTIVE);
            PropSetCurrent(p);
            EvtAddHandler(EVT_TYPES, pFrameA, 0);
        },
        testing::ExitedWithCode(1), "EvtApi");
    EXPECT_EXIT(EvtPost(nullptr, 0, 0, nullptr, 0), testing::ExitedWithCode(1), "EvtApi");
}

TEST_F(EvtApiTest, QuitBeforeTheFirstRunEndsTheContexts) {
    g_log.clear();
    ASSERT_EQ(EvtStartContext(pStartA, 0, nullptr), 1u);
    ASSERT_EQ(EvtStartContext(pStartB, 0, nullptr), 1u);
    EvtRequestQuit();
    pRunUntilGone(ExeTimeGetMs() + 1000);
    EXPECT_EQ(EvtSchedulerUsers(), 0u);
    EXPECT_TRUE(g_log.empty());  // neither start handler ran
    EXPECT_EQ(g_exits, 1u);
}
