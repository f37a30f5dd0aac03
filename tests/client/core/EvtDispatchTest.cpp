/*
 * Checks handler dispatch, the record queue and the timer queue by calling each directly, with no
 * scheduler running. The dispatch handlers append a short name to g_calls, and a test compares
 * that log after Run has dispatched type 3 over the fixture's lists. Handlers that change the
 * lists or dispatch again reach them through g_lists, so it has to point at the lists being
 * dispatched. Queue tests put records and read them back as copies through pDrainAll. Timer tests
 * pass their own clock values and collect the calls in g_fired, so nothing waits for real time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/core/EvtDispatch.h"
#include "client/core/EvtQueue.h"
#include "client/core/EvtTimer.h"

namespace {

std::vector<std::string> g_calls;
// SetUp points this at the fixture's lists. A test that dispatches other lists must switch it
// first, or the handlers would change lists that are not being walked.
EvtHandlerLists* g_lists;

void pLog(const char* name) { g_calls.push_back(name); }

void pH10(const EvtDispatchInfo*, const void*) { pLog("10"); }
void pH5a(const EvtDispatchInfo*, const void*) { pLog("5a"); }
void pH5b(const EvtDispatchInfo*, const void*) { pLog("5b"); }
void pH0(const EvtDispatchInfo*, const void*) { pLog("0"); }
void pStopper(const EvtDispatchInfo* info, const void*) {
    pLog("stop");
    *info->stop = 1;
}
// Unlinks its own registration while the dispatcher stands on it, so the walk must be able to go
// on after the current entry disappears.
void pRemoveSelf(const EvtDispatchInfo*, const void*) {
    pLog("self");
    EvtHandlerRemove(g_lists, 3, pRemoveSelf);
}
void pAddLower(const EvtDispatchInfo*, const void*) {
    pLog("adder");
    EvtHandlerInsert(g_lists, 3, pH0, 0);
}
void pAddHigher(const EvtDispatchInfo*, const void*) {
    pLog("adder");
    EvtHandlerInsert(g_lists, 3, pH10, 10);
}
// Counts the runs of pNester. The inner dispatch runs pNester again, so without the zero test it
// would keep nesting; with it only the first run dispatches.
int g_depth;
void pNester(const EvtDispatchInfo*, const void*) {
    pLog("nester");
    if (g_depth++ == 0) EvtDispatch(g_lists, EVT_MODE_LIVE, 3, 0, nullptr, nullptr);
}

class EvtDispatchTest : public testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        g_lists = &m_lists;
        g_depth = 0;
    }
    void Run() { EvtDispatch(&m_lists, EVT_MODE_LIVE, 3, 0, nullptr, nullptr); }
    EvtHandlerLists m_lists;
};

}  // namespace

TEST_F(EvtDispatchTest, PriorityOrderKeepsEqualOnesInOrderOfAdding) {
    EvtHandlerInsert(&m_lists, 3, pH0, 0);
    EvtHandlerInsert(&m_lists, 3, pH5a, 5);
    EvtHandlerInsert(&m_lists, 3, pH5b, 5);
    EvtHandlerInsert(&m_lists, 3, pH10, 10);
    Run();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"10", "5a", "5b", "0"}));
}

// The handler at priority 0 must stay silent in both runs. That the second run reaches "10" again
// shows that the stop set in the first does not carry over.
TEST_F(EvtDispatchTest, StopWordEndsTheDispatch) {
    EvtHandlerInsert(&m_lists, 3, pH10, 10);
    EvtHandlerInsert(&m_lists, 3, pStopper, 5);
    EvtHandlerInsert(&m_lists, 3, pH0, 0);
    Run();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"10", "stop"}));
    // The list is intact: the next dispatch again stops at the same place.
    g_calls.clear();
    Run();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"10", "stop"}));
}

// Two runs are needed: the first logs "self" and "0", the second only "0", which proves both that
// the removal lasted and that the walk survived it.
TEST_F(EvtDispatchTest, HandlerRemovingItselfDoesNotDisturbTheOthers) {
    EvtHandlerInsert(&m_lists, 3, pRemoveSelf, 5);
    EvtHandlerInsert(&m_lists, 3, pH0, 0);
    Run();
    Run();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"self", "0", "0"}));
}

TEST_F(EvtDispatchTest, AddingDuringDispatchIsSeenOnlyAfterTheCursor) {
    EvtHandlerInsert(&m_lists, 3, pAddLower, 5);
    Run();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"adder", "0"}));

    // Fresh lists are used because the first half left an added pH0 in m_lists. pAddHigher inserts
    // through g_lists, hence the switch before dispatching.
    EvtHandlerLists other;
    g_lists = &other;
    g_calls.clear();
    EvtHandlerInsert(&other, 3, pAddHigher, 5);
    EvtDispatch(&other, EVT_MODE_LIVE, 3, 0, nullptr, nullptr);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"adder"}));
    g_calls.clear();
    // The pH10 added by the first dispatch now runs ahead of the adder. This run adds one more
    // pH10, again in front of the cursor, so it too stays out of the log.
    EvtDispatch(&other, EVT_MODE_LIVE, 3, 0, nullptr, nullptr);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"10", "adder"}));
}

// The inner dispatch leaves the handlers behind the outer cursor to the outer one, so pH0 runs
// once and not twice.
TEST_F(EvtDispatchTest, NestedDispatchStopsAtTheOuterCursor) {
    EvtHandlerInsert(&m_lists, 3, pH10, 10);
    EvtHandlerInsert(&m_lists, 3, pNester, 5);
    EvtHandlerInsert(&m_lists, 3, pH0, 0);
    Run();
    // outer: 10, nester -> inner: 10, nester (depth 1, no further nesting), reaches outer cursor;
    // outer: 0
    EXPECT_EQ(g_calls, (std::vector<std::string>{"10", "nester", "10", "nester", "0"}));
}

// Both registrations log "0", so the test shows that exactly one is left, not which of the two was
// taken.
TEST_F(EvtDispatchTest, RemoveTakesOneOfTwoRegistrations) {
    EvtHandlerInsert(&m_lists, 3, pH0, 0);
    EvtHandlerInsert(&m_lists, 3, pH0, 7);
    EvtHandlerRemove(&m_lists, 3, pH0);
    EvtHandlerRemove(&m_lists, 3, pH5a);  // not registered: nothing happens
    Run();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"0"}));
}

// ---- Queue -----------------------------------------------------------------------

namespace {

// Holds its own copy of the payload, so a test can inspect it after the drain has ended and the
// queue has taken its chunks back.
struct Rec {
    uint32_t type;
    uint32_t live;
    std::string bytes;
};

// Runs one complete drain. Payloads are copied by size, not as terminated strings, and EvtQueueEnd
// must follow the loop because it closes the drain that EvtQueueBegin opened.
std::vector<Rec> pDrainAll(EvtQueue* q) {
    std::vector<Rec> out;
    EvtQueueIter iter;
    EvtQueueBegin(q, &iter);
    EvtRecordView r;
    while (EvtQueueNext(&iter, &r))
        out.push_back({r.type, r.live, std::string(static_cast<const char*>(r.payload), r.size)});
    EvtQueueEnd(&iter);
    return out;
}

}  // namespace

TEST(EvtQueue, RecordsKeepOrderAlignmentAndChunkSizes) {
    EvtQueue q;
    EXPECT_EQ(EvtQueueChunkCapacity(9004), 9216u);
    EXPECT_EQ(EvtQueueChunkCapacity(8), 8192u);
    EXPECT_EQ(EvtQueuePut(&q, 3, 3, "abc", 0, nullptr, false), 1u);
    // The two pieces are joined into one payload, "de" and "f" giving "def", and the last argument
    // comes back as the record's live mark.
    EXPECT_EQ(EvtQueuePut(&q, 7, 2, "de", 1, "f", true), 1u);
    // The first record takes 4 + 3 + 1 padding bytes: the next starts at offset 8.
    EvtQueueChunk* chunk = q.filled.Head();
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->write - chunk->Data(), 8 + 8);
    // With its 4 header bytes this record needs 9004 bytes. That exceeds the usual 8192, so it
    // gets a chunk of its own at the tail, with capacity 9216.
    std::string big(9000, 'x');
    EXPECT_EQ(EvtQueuePut(&q, 9, 9000, big.data(), 0, nullptr, false), 1u);
    EXPECT_EQ(q.filled.Tail()->capacity, 9216u);
    auto recs = pDrainAll(&q);
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[0].type, 3u);
    EXPECT_EQ(recs[0].bytes, "abc");
    EXPECT_EQ(recs[0].live, 0u);
    EXPECT_EQ(recs[1].bytes, "def");
    EXPECT_EQ(recs[1].live, 1u);
    EXPECT_EQ(recs[2].bytes, big);
    EXPECT_TRUE(EvtQueueIsEmpty(&q));
}

// Type 6 is the quit record. Once it is queued, both ways of adding return 0, yet the record
// itself is still delivered. It is marked live because the queue was set live beforehand.
TEST(EvtQueue, QuitClosesTheQueueButIsStillDrained) {
    EvtQueue q;
    EvtQueueSetLive(&q, true);
    EXPECT_EQ(EvtQueuePutEvent(&q, 6, 0, nullptr), 1u);
    EXPECT_EQ(EvtQueuePutEvent(&q, 3, 1, "a"), 0u);
    const void* piece = "zz";
    uint32_t size = 2;
    EXPECT_EQ(EvtQueuePost(&q, 1, 2, 1, &size, &piece), 0u);
    auto recs = pDrainAll(&q);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].type, 6u);
    EXPECT_EQ(recs[0].live, 1u);
}

// A posted message becomes a type 30 record with three leading words, 12 bytes, followed by the
// pieces back to back: 12 + 2 + 3 = 17. The code comes before the source, the reverse of the
// argument order.
TEST(EvtQueue, PostedMessageLayout) {
    EvtQueue q;
    EXPECT_EQ(EvtQueuePost(&q, 11, 22, 0, nullptr, nullptr), 1u);
    const void* pieces[2] = {"ab", "cde"};
    uint32_t sizes[2] = {2, 3};
    EXPECT_EQ(EvtQueuePost(&q, 5, 6, 2, sizes, pieces), 1u);
    auto recs = pDrainAll(&q);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].type, 30u);
    ASSERT_EQ(recs[0].bytes.size(), 12u);
    uint32_t words[3];
    memcpy(words, recs[0].bytes.data(), 12);
    EXPECT_EQ(words[0], 22u);  // code
    EXPECT_EQ(words[1], 11u);  // source
    EXPECT_EQ(words[2], 0u);
    ASSERT_EQ(recs[1].bytes.size(), 17u);
    EXPECT_EQ(recs[1].bytes.substr(12), "abcde");
}

TEST(EvtQueue, PutsDuringADrainWaitForTheNextDrain) {
    EvtQueue q;
    EvtQueuePut(&q, 1, 1, "a", 0, nullptr, false);
    EvtQueueIter iter;
    EvtQueueBegin(&q, &iter);
    EvtRecordView r;
    ASSERT_TRUE(EvtQueueNext(&iter, &r));
    EvtQueuePut(&q, 2, 1, "b", 0, nullptr, false);
    EvtQueuePut(&q, 3, 1, "c", 0, nullptr, false);
    // Two records are waiting by now, but the drain ends with what was there when it began.
    // Otherwise a handler that queues a record for each one it gets would keep the drain going for
    // ever.
    EXPECT_FALSE(EvtQueueNext(&iter, &r));
    EvtQueueEnd(&iter);
    auto recs = pDrainAll(&q);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].bytes, "b");
    EXPECT_EQ(recs[1].bytes, "c");
}

// The limit of 0xFFFF applies to the whole payload: 65535 + 1 over two pieces is refused, and a
// posted piece may have at most 65535 - 12 = 65523 bytes. A refused record leaves nothing behind,
// so the later ones still go in.
TEST(EvtQueue, PayloadBeyondTheLengthFieldIsRefused) {
    EvtQueue q;
    std::string huge(70000, 'h');
    EXPECT_EQ(EvtQueuePut(&q, 3, 70000, huge.data(), 0, nullptr, false), 0u);
    EXPECT_EQ(EvtQueuePut(&q, 3, 0xFFFF, huge.data(), 1, "x", false), 0u);
    const void* piece = huge.data();
    uint32_t size = 0xFFFF - 12 + 1;
    EXPECT_EQ(EvtQueuePost(&q, 1, 2, 1, &size, &piece), 0u);
    size = 0xFFFF - 12;  // the largest that fits
    EXPECT_EQ(EvtQueuePost(&q, 1, 2, 1, &size, &piece), 1u);
    EXPECT_EQ(EvtQueuePut(&q, 4, 1, "k", 0, nullptr, false), 1u);
    auto recs = pDrainAll(&q);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].bytes.size(), 0xFFFFu);
    EXPECT_EQ(recs[1].bytes, "k");
}

TEST(EvtQueue, SpareChunksAreReusedBetweenDrains) {
    EvtQueue q;
    EvtQueuePut(&q, 1, 1, "a", 0, nullptr, false);
    EvtQueueChunk* first = q.filled.Head();
    pDrainAll(&q);
    EXPECT_EQ(q.spare.Head(), first);
    EvtQueuePut(&q, 1, 1, "b", 0, nullptr, false);
    EXPECT_EQ(q.filled.Head(), first);
}

// ---- Timers ---------------------------------------------------------------------

namespace {

std::vector<EvtTimerCall> g_fired;
void pTimerProc(const EvtDispatchInfo* info, const void* data) {
    EXPECT_EQ(info->type, EVT_TYPE_TIMER);
    EXPECT_EQ(info->size, 8u);
    g_fired.push_back(*static_cast<const EvtTimerCall*>(data));
}

}  // namespace

TEST(EvtTimer, DueTimesAndFiring) {
    g_fired.clear();
    EvtTimerQueue timers(LIST_OFFSET(EvtTimerRec, node));
    // The clock reaches zero 256 ms after this, so the one-second timer is due at 744, numerically
    // below t0. Due times therefore have to be compared by difference, not by plain size.
    const uint32_t t0 = 0xFFFFFF00u;  // across the clock's wrap
    // Half a millisecond comes to 0 whole milliseconds, so this timer is due at t0 itself, like
    // the negative one after it.
    EvtTimerAdd(&timers, pTimerProc, 1, 0.0005f, t0);
    EvtTimerAdd(&timers, pTimerProc, 2, -1.0f, t0);
    EvtTimerAdd(&timers, pTimerProc, 3, 1.0f, t0);
    EXPECT_EQ(EvtTimerDueTime(t0, 0.0005f), t0);
    EXPECT_EQ(EvtTimerDueTime(t0, 1.0f), t0 + 1000);
    EvtTimerFire(&timers, t0);
    ASSERT_EQ(g_fired.size(), 2u);
    // The sum 1 + 2 accepts either order, as the test does not fix one for these two timers.
    EXPECT_EQ(g_fired[0].value + g_fired[1].value, 3u);
    EvtTimerFire(&timers, t0 + 999);
    EXPECT_EQ(g_fired.size(), 2u);
    EvtTimerFire(&timers, t0 + 1200);
    ASSERT_EQ(g_fired.size(), 3u);
    EXPECT_EQ(g_fired[2].value, 3u);
    // The handler is told the time that really passed since the timer was added, 1200 ms, not the
    // second that was asked for.
    EXPECT_NEAR(g_fired[2].seconds, 1.2f, 1e-5f);
    uint32_t due;
    EXPECT_EQ(EvtTimerNext(&timers, &due), 0u);
}

// A timer is identified by its procedure and value, so two equal ones can coexist and one removal
// takes one of them. The survivor is due at 100 + 500 = 600 and fires at exactly that time.
TEST(EvtTimer, KillRemovesOneOfTwoEqualTimers) {
    g_fired.clear();
    EvtTimerQueue timers(LIST_OFFSET(EvtTimerRec, node));
    EvtTimerAdd(&timers, pTimerProc, 7, 0.5f, 100);
    EvtTimerAdd(&timers, pTimerProc, 7, 0.5f, 100);
    EvtTimerRemove(&timers, pTimerProc, 7);
    EvtTimerRemove(&timers, pTimerProc, 8);  // no such timer
    EvtTimerFire(&timers, 600);
    ASSERT_EQ(g_fired.size(), 1u);
    EXPECT_EQ(g_fired[0].value, 7u);
    EvtTimerAdd(&timers, pTimerProc, 9, 5.0f, 100);
    EvtTimerDestroyAll(&timers);
    EXPECT_TRUE(timers.Empty());
}
