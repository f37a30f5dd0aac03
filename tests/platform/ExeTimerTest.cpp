/*
 * Checks that timers run in due order, reschedule by their return value, and are freed after being
 * destroyed. Callbacks log their argument in g_calls, while g_result holds the delay each one
 * returns; both are globals, so SetUp resets them before each test. A test creates timers, calls
 * pTurn to let due ones run, then inspects the log. Where startThreads is set, a thread serves the
 * queue and pTurn only waits 50 ms; otherwise pTurn serves it directly. TearDown destroys the
 * registered timers and expects an empty queue.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/ExeApi.h"
#include "platform/ExeTime.h"
#include "platform/ExeTimer.h"

namespace {

std::vector<uint32_t> g_calls;
uint32_t g_result[8];

// The argument doubles as an index into g_result, so timers using this callback with a run
// expected need an argument below 8.
uint32_t pRecord(uint32_t arg) {
    g_calls.push_back(arg);
    return g_result[arg];
}

void pSleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The Windows build has a timer thread that turns the queue itself; the host
// build has none, so the test turns it.
bool pHasTimerThread() { return ExeApiGet().startThreads != nullptr; }

// Lets the due timers run; returns the wait until the next one (host build).
uint32_t pTurn() {
    if (!pHasTimerThread()) return ExeTimerServe();
    pSleep(50);
    return 0;
}

class ExeTimerTest : public testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        for (uint32_t& r : g_result) r = EXE_TIMER_NEVER;
    }
    void TearDown() override {
        for (ExeTimerRec* t : m_timers) ExeTimerDestroy(t, nullptr);
        if (pHasTimerThread()) ExeTimerSchedule(m_wake, 0, 0);  // wakes the thread to free them
        pTurn();
        EXPECT_EQ(ExeTimerQueuedCount(), 0u);
    }
    ExeTimerRec* Make(uint32_t arg, uint32_t delay) {
        ExeTimerRec* t;
        ExeTimerCreate(&t, pRecord, delay, arg, nullptr);
        m_timers.push_back(t);
        return t;
    }
    std::vector<ExeTimerRec*> m_timers;
    // Created with EXE_TIMER_NEVER, so it does not count as queued until TearDown schedules it
    // with delay 0.
    static ExeTimerRec* m_wake;
};
ExeTimerRec* ExeTimerTest::m_wake = [] {
    ExeTimerRec* t;
    ExeTimerCreate(
        &t, [](uint32_t) -> uint32_t { return EXE_TIMER_NEVER; }, EXE_TIMER_NEVER, 0, nullptr);
    return t;
}();

TEST_F(ExeTimerTest, DueTimersRunInDueOrder) {
    // Creation order differs from due order on purpose: delays 300, 100 and 200 must run as 2, 3,
    // 1.
    Make(1, 300);
    Make(2, 100);
    Make(3, 200);
    Make(4, 100000);
    uint32_t wait = pTurn();
    EXPECT_TRUE(g_calls.empty());
    if (!pHasTimerThread()) {
        EXPECT_GT(wait, 0u);
        EXPECT_LE(wait, 100u);
    }
    pSleep(400);
    wait = pTurn();
    EXPECT_EQ(g_calls, (std::vector<uint32_t>{2, 3, 1}));
    if (!pHasTimerThread()) {
        EXPECT_GT(wait, 90000u);
    }
    EXPECT_EQ(ExeTimerQueuedCount(), 1u);  // the others returned "no further call"
}

TEST_F(ExeTimerTest, ResultReschedulesAndNegativeBecomesTwoMinutes) {
    // As a signed number this is negative, so the next call is set 120000 ms ahead and the timer
    // is marked as warned.
    g_result[1] = 0x80000000u;
    ExeTimerRec* t = Make(1, 0);
    pTurn();
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_NEAR(static_cast<double>(ExeTimeDiff(t->due, ExeTimeGetMs())), 120000.0, 200.0);
    EXPECT_EQ(t->warned, 1u);
    ExeTimerSchedule(t, 0xFFFF0000u, 0);  // a negative delay from a caller
    EXPECT_NEAR(static_cast<double>(ExeTimeDiff(t->due, ExeTimeGetMs())), 120000.0, 200.0);
}

TEST_F(ExeTimerTest, ScheduleOnlyEarlierKeepsALaterRequestOut) {
    ExeTimerRec* t = Make(1, 1000);
    uint32_t due = t->due;
    ExeTimerSchedule(t, 5000, EXE_TIMER_ONLY_EARLIER);
    EXPECT_EQ(t->due, due);
    ExeTimerSchedule(t, 10, EXE_TIMER_ONLY_EARLIER);
    EXPECT_LT(ExeTimeDiff(t->due, due), 0);
    ExeTimerSchedule(t, EXE_TIMER_NEVER, EXE_TIMER_ONLY_EARLIER);
    EXPECT_EQ(ExeTimerQueuedCount(), 1u);
    ExeTimerSchedule(t, EXE_TIMER_NEVER, 0);
    EXPECT_EQ(ExeTimerQueuedCount(), 0u);
}

TEST_F(ExeTimerTest, ZeroResultRunsAgainAtOnceUntilStopped) {
    // the procedure asks to run again at once twice, then stops
    ExeTimerRec* t;
    ExeTimerCreate(
        &t,
        [](uint32_t arg) -> uint32_t {
            g_calls.push_back(arg);
            // The size is read after the push, so the first two calls return 0 and the third stops
            // the timer.
            return g_calls.size() < 3 ? 0 : EXE_TIMER_NEVER;
        },
        0, 1, nullptr);
    m_timers.push_back(t);
    pTurn();
    EXPECT_EQ(g_calls.size(), 3u);
}

TEST_F(ExeTimerTest, DestroyedTimerIsFreedBeforeItRunsAndFinalIsCalled) {
    ExeTimerRec* t;
    ExeTimerCreate(&t, pRecord, 100000, 5, nullptr);
    ExeTimerDestroy(t, [](uint32_t arg) -> uint32_t {
        g_calls.push_back(100 + arg);
        return 0;
    });
    // With a timer thread each turn waits 50 ms, so the loop allows up to two seconds.
    for (int i = 0; i < 40 && g_calls.empty(); ++i) pTurn();
    EXPECT_EQ(g_calls, (std::vector<uint32_t>{105}));
    EXPECT_EQ(ExeTimerQueuedCount(), 0u);
}

TEST(ExeTimerDeathTest, DestroyTwiceIsFatal) {
    EXPECT_EXIT(
        {
            ExeTimerRec* t;
            ExeTimerCreate(&t, pRecord, EXE_TIMER_NEVER, 0, nullptr);
            ExeTimerDestroy(t, nullptr);
            ExeTimerDestroy(t, nullptr);
        },
        testing::ExitedWithCode(1), "ExeTimer");
}

}  // namespace
