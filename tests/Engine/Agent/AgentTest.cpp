/*
 * Exercises the agent world through its public functions: agents are added with a position and
 * velocity, and their later positions are computed from the world time, which moves only when a
 * test advances it. Removing an agent merely marks it unreported, so some of its data can still be
 * read until the world is cleared or released. Changes of state reach a notice procedure that
 * records them in a shared list. Bad reports are logged and refused, whereas reading the motion of
 * a missing agent ends the process.
 */
#include "Engine/Agent/Agent.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "Base/rtl/Log.h"
#include "LogCapture.h"

namespace {

struct Notice {
    uint32_t kind;
    AgentId id;
};
// The notice procedure receives no user pointer, so the record has to be a global. Tests that
// count notices clear it after their own preparation.
std::vector<Notice> g_notices;
void pRecord(uint32_t kind, AgentId id) { g_notices.push_back({kind, id}); }

// The client data is ten times the id, which lets a test tell whose data it got back: agent 10
// must return 100.
AgAgentInfo pInfo(AgentId id, float x, float y, float vx, float vy) {
    AgAgentInfo info{};
    info.id = id;
    info.kind = AG_KIND_CHARACTER;
    info.clientData = id * 10;
    info.allegiance = 0x6E6F6E63;
    info.position = {x, y, 0, 0};
    info.velocity = {vx, vy};
    info.direction = {1.0f, 0.0f};
    return info;
}

class AgentTest : public testing::Test {
protected:
    // The world outlives a single test, so it is shut down first; exact times such as the 2500 ms
    // checked below depend on starting at zero. The list is cleared after the shutdown so that
    // nothing recorded during it remains. The procedure is registered again for each test because
    // releasing the world at quit drops it.
    void SetUp() override {
        AgWorldShutdown();
        g_notices.clear();
        AgWorldSetNoticeProc(pRecord);
    }
    void TearDown() override { AgWorldShutdown(); }
};

TEST_F(AgentTest, PositionFollowsVelocityAtWorldTime) {
    AgAdvanceTime(500);  // the agent's own time starts when it is added
    AgAgentInfo info = pInfo(7, 100.0f, -50.0f, 40.0f, -8.0f);
    // Plane and word take no part in the movement and must come back unchanged.
    info.position.plane = 3;
    info.position.word = 9;
    ASSERT_EQ(AgWorldAddAgent(&info), 1u);
    // After 250 ms: 100 + 40 * 0.25 = 110, -50 - 8 * 0.25 = -52.
    AgAdvanceTime(250);
    AgPosition p;
    AgAgentGetPosition(&p, 7);
    EXPECT_FLOAT_EQ(p.x, 110.0f);
    EXPECT_FLOAT_EQ(p.y, -52.0f);
    EXPECT_EQ(p.plane, 3u);
    EXPECT_EQ(p.word, 9u);
    // Another 1750 ms: 2 s in all, 100 + 80 = 180, -50 - 16 = -66.
    AgAdvanceTime(1750);
    AgVector2 p2;
    AgAgentGetPosition2d(&p2, 7);
    EXPECT_FLOAT_EQ(p2.x, 180.0f);
    EXPECT_FLOAT_EQ(p2.y, -66.0f);
    // The world clock also counts the time before the agent was added: 500 + 250 + 1750 = 2500.
    EXPECT_EQ(AgWorldGetTime(), 2500u);
    AgVector2 v, d;
    AgAgentGetVelocity(&v, 7);
    AgAgentGetDirection(&d, 7);
    EXPECT_FLOAT_EQ(v.x, 40.0f);
    EXPECT_FLOAT_EQ(v.y, -8.0f);
    EXPECT_FLOAT_EQ(d.x, 1.0f);
    EXPECT_FLOAT_EQ(d.y, 0.0f);
    EXPECT_EQ(AgAgentGetAllegiance(7), 0x6E6F6E63u);
}

TEST_F(AgentTest, NewMotionRestartsFromItsPositionAtTheCurrentTime) {
    AgAgentInfo info = pInfo(5, 0.0f, 0.0f, 10.0f, 0.0f);
    ASSERT_EQ(AgWorldAddAgent(&info), 1u);
    AgAdvanceTime(1000);
    AgPosition pos{20.0f, 20.0f, 1, 0};
    AgVector2 vel{0.0f, -5.0f}, dir{0.0f, -1.0f};
    // The old motion would have the agent at x = 10 by now. The new report replaces that position
    // outright and restarts the elapsed time, so the first 1000 ms no longer count.
    ASSERT_EQ(AgAgentSetMotion(5, &pos, &vel, &dir), 1u);
    AgAdvanceTime(400);  // 20 - 5 * 0.4 = 18
    AgPosition p;
    AgAgentGetPosition(&p, 5);
    EXPECT_FLOAT_EQ(p.x, 20.0f);
    EXPECT_FLOAT_EQ(p.y, 18.0f);
    EXPECT_EQ(p.plane, 1u);
}

TEST_F(AgentTest, BoundsHoldAgentsInsideTheMap) {
    AgRect bounds{-100.0f, -100.0f, 100.0f, 100.0f};
    AgWorldSetBounds(&bounds);
    AgAgentInfo info = pInfo(3, 90.0f, 0.0f, 50.0f, 0.0f);
    ASSERT_EQ(AgWorldAddAgent(&info), 1u);
    AgAdvanceTime(1000);  // 90 + 50 = 140, held at 100
    AgPosition p;
    AgAgentGetPosition(&p, 3);
    EXPECT_FLOAT_EQ(p.x, 100.0f);
    // A new velocity moves it from the held place: 100 - 30 * 0.5 = 85.
    AgPosition held = p;
    AgVector2 vel{-30.0f, 0.0f}, dir{-1.0f, 0.0f};
    // The overshoot must not be remembered. Had the agent gone on from the unclamped 140, it would
    // be at 125 after this half second and still be held at 100, not at 85.
    AgAgentSetMotion(3, &held, &vel, &dir);
    AgAdvanceTime(500);
    AgAgentGetPosition(&p, 3);
    EXPECT_FLOAT_EQ(p.x, 85.0f);
}

TEST_F(AgentTest, BadBoundsAreLoggedAndIgnored) {
    AgRect good{0.0f, 0.0f, 10.0f, 10.0f};
    AgWorldSetBounds(&good);
    LogQueueRec* log = LogQueueOpen(0);
    // In turn: no width, the vertical limits reversed, an infinite limit and a limit that is not a
    // number.
    AgRect cases[] = {{5.0f, 0.0f, 5.0f, 10.0f},
                      {0.0f, 10.0f, 10.0f, 0.0f},
                      {0.0f, 0.0f, INFINITY, 10.0f},
                      {NAN, 0.0f, 10.0f, 10.0f}};
    for (const AgRect& r : cases) AgWorldSetBounds(&r);
    // One matching line is enough here; the search does not prove that each of the four cases was
    // logged.
    EXPECT_NE(LogCaptureTake(log).find("map bounds"), std::string::npos);
    LogQueueClose(log);
    AgAgentInfo info = pInfo(1, 5.0f, 5.0f, 100.0f, 0.0f);
    AgWorldAddAgent(&info);
    // Unbounded, the agent would reach 5 + 100 = 105. The rectangle with the infinite limit would
    // let it, so stopping at 10 shows that one was not taken.
    AgAdvanceTime(1000);
    AgPosition p;
    AgAgentGetPosition(&p, 1);
    EXPECT_FLOAT_EQ(p.x, 10.0f);  // still the first bounds
}

TEST_F(AgentTest, OutsideValuesAreLoggedAndIgnored) {
    LogQueueRec* log = LogQueueOpen(0);
    // Id 0 is refused even though the rest of the record is valid.
    AgAgentInfo zero = pInfo(0, 0, 0, 0, 0);
    EXPECT_EQ(AgWorldAddAgent(&zero), 0u);
    AgAgentInfo nan = pInfo(4, NAN, 0, 0, 0);
    EXPECT_EQ(AgWorldAddAgent(&nan), 0u);
    // The same id was just refused for its NaN position. Success here shows that a refused report
    // leaves no agent behind.
    AgAgentInfo ok = pInfo(4, 1, 2, 0, 0);
    EXPECT_EQ(AgWorldAddAgent(&ok), 1u);
    AgAgentInfo again = pInfo(4, 9, 9, 0, 0);
    EXPECT_EQ(AgWorldAddAgent(&again), 0u);
    AgPosition pos{INFINITY, 0, 0, 0};
    AgVector2 v{0, 0}, d{0, 0};
    EXPECT_EQ(AgAgentSetMotion(4, &pos, &v, &d), 0u);
    AgPosition fine{1, 1, 0, 0};
    // The motion itself is valid, so only the unknown id can cause the refusal.
    EXPECT_EQ(AgAgentSetMotion(99, &fine, &v, &d), 0u);
    EXPECT_EQ(AgWorldRemoveAgent(99), 0u);
    std::string lines = LogCaptureTake(log);
    LogQueueClose(log);
    EXPECT_NE(lines.find("added twice"), std::string::npos);
    EXPECT_NE(lines.find("unknown agent 99"), std::string::npos);
    AgPosition p;
    AgAgentGetPosition(&p, 4);
    // Neither the second report with x = 9 nor the infinite position may have touched the agent.
    EXPECT_FLOAT_EQ(p.x, 1.0f);  // the first report stands
    EXPECT_EQ(AgWorldGetAgentCount(), 1u);
}

TEST_F(AgentTest, UnreportedAgentsStayUntilCleared) {
    AgAgentInfo a = pInfo(10, 0, 0, 0, 0), b = pInfo(20, 0, 0, 0, 0);
    a.kind = AG_KIND_GADGET;
    AgWorldAddAgent(&b);
    AgWorldAddAgent(&a);
    EXPECT_EQ(AgWorldRemoveAgent(10), 1u);
    EXPECT_EQ(AgAgentIsValid(10), 0u);
    EXPECT_EQ(AgAgentIsValid(20), 1u);
    EXPECT_EQ(AgAgentIsValid(30), 0u);
    uint32_t kind = 0, data = 0;
    // The agent is no longer valid, yet its kind and client data still answer because it is held
    // as unreported.
    EXPECT_EQ(AgAgentGetClientData(10, &kind, &data), 1u);
    EXPECT_EQ(kind, AG_KIND_GADGET);
    EXPECT_EQ(data, 100u);
    EXPECT_EQ(AgAgentGetClientData(30, &kind, &data), 0u);

    // Drops the notices from adding and removing, so that only those of the clearing are counted.
    g_notices.clear();
    AgWorldClear(1);
    EXPECT_EQ(AgWorldGetAgentCount(), 0u);
    ASSERT_EQ(g_notices.size(), 2u);  // one notice per agent of both sets
    EXPECT_EQ(g_notices[0].kind, AG_NOTICE_REMOVED);
    EXPECT_EQ(g_notices[1].kind, AG_NOTICE_REMOVED);
    // The order of the two notices is left open: 10 + 20 = 30 holds either way.
    EXPECT_EQ(g_notices[0].id + g_notices[1].id, 30u);
    EXPECT_EQ(AgAgentGetClientData(20, &kind, &data), 0u);
}

// An agent still held as unreported that the server reports again is revived
// with the new values, without a second added notice; a reported one is refused.
TEST_F(AgentTest, AReportedAgentHeldAsUnreportedIsRevived) {
    AgAgentInfo a = pInfo(8, 1, 2, 0, 0);
    ASSERT_EQ(AgWorldAddAgent(&a), 1u);
    ASSERT_EQ(AgWorldRemoveAgent(8), 1u);
    g_notices.clear();
    AgAgentInfo again = pInfo(8, 30, 40, 0, 0);
    EXPECT_EQ(AgWorldAddAgent(&again), 1u);
    EXPECT_EQ(AgAgentIsValid(8), 1u);
    EXPECT_TRUE(g_notices.empty());
    AgPosition p;
    AgAgentGetPosition(&p, 8);
    EXPECT_FLOAT_EQ(p.x, 30.0f);
    EXPECT_FLOAT_EQ(p.y, 40.0f);
    EXPECT_EQ(AgWorldGetAgentCount(), 1u);
    // Revival made the agent a reported one again, so the same record that was accepted a moment
    // ago is now a duplicate.
    EXPECT_EQ(AgWorldAddAgent(&again), 0u);
}

TEST_F(AgentTest, NoticesForAddAndUnreport) {
    AgAgentInfo a = pInfo(8, 0, 0, 0, 0);
    AgWorldAddAgent(&a);
    AgWorldRemoveAgent(8);
    ASSERT_EQ(g_notices.size(), 2u);
    EXPECT_EQ(g_notices[0].kind, AG_NOTICE_ADDED);
    EXPECT_EQ(g_notices[1].kind, AG_NOTICE_UNREPORTED);
    EXPECT_EQ(g_notices[1].id, 8u);
}

TEST_F(AgentTest, ReleaseAllDropsAgentsSilentlyAndAtQuitTheConnection) {
    // A made-up address that points to no object; the test only stores it and compares it.
    auto* conn = reinterpret_cast<MsgConn*>(uintptr_t{0x1000});
    AgSetGameConnection(conn);
    AgAgentInfo a = pInfo(2, 0, 0, 0, 0);
    AgWorldAddAgent(&a);
    g_notices.clear();
    AgWorldReleaseAll(0);
    EXPECT_EQ(AgWorldGetAgentCount(), 0u);
    EXPECT_TRUE(g_notices.empty());
    EXPECT_EQ(AgGetGameConnection(), conn);
    // The same id is accepted again, since the release left no agent that could make it a
    // duplicate.
    AgWorldAddAgent(&a);
    // With 1 the release also forgets the connection and the notice procedure; with 0 above, the
    // connection stayed.
    AgWorldReleaseAll(1);
    EXPECT_EQ(AgGetGameConnection(), nullptr);
    g_notices.clear();
    AgWorldAddAgent(&a);  // no notice procedure after quit
    EXPECT_TRUE(g_notices.empty());
    AgSetGameConnection(nullptr);
    EXPECT_EQ(AgGetGameConnection(), nullptr);
}

using AgentDeathTest = AgentTest;

// EXPECT_EXIT runs each statement in a child process, so one test can cover several fatal calls.
// These getters have no failure result, unlike AgAgentIsValid and AgAgentGetClientData, which
// answer 0 for an unknown id; callers must know that the agent exists.
TEST_F(AgentDeathTest, QueriesOfMissingAgentsAndBackwardTimeAreFatal) {
    AgPosition p;
    AgVector2 v;
    EXPECT_EXIT(AgAgentGetPosition(&p, 77), testing::ExitedWithCode(1), "no such agent");
    EXPECT_EXIT(AgAgentGetVelocity(&v, 77), testing::ExitedWithCode(1), "no such agent");
    EXPECT_EXIT(AgAgentGetAllegiance(77), testing::ExitedWithCode(1), "no such agent");
    EXPECT_EXIT(AgAdvanceTime(-1), testing::ExitedWithCode(1), "forward only");
}

}  // namespace
