// Movement of the controlled character: the guards of the movement requests,
// the movement kinds, the local heading in the agent world, the stop rule,
// the approach window, the camera-inside bit and the facing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Base/rtl/Time.h"
#include "Engine/Agent/Agent.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliMove.h"
#include "client/game/CharCliNames.h"
#include "client/game/CharMsg.h"

namespace {

// Runs the movement calls against a small agent world and captures each outgoing request as a list
// of words, opcode first, so a test can compare the whole message. The fixture gives every test
// agents 50 and 60 and a map rectangle from 0 to 100 on both axes, but no controlled character; a
// test names one with CharCliSetControlled before it expects movement. The captured requests pile
// up in a global list, so steps that check a single request clear it first.
std::vector<std::vector<uint32_t>> g_charCliMoveSent;

// Copies the words because the list is read after the call has returned. Narrowing to 32 bits lets
// expected messages be written alike whatever the width of uintptr_t.
void pCharCliMoveCapture(const uintptr_t* w, uint32_t n) {
    std::vector<uint32_t> words;
    for (uint32_t i = 0; i < n; ++i) words.push_back(uint32_t(w[i]));
    g_charCliMoveSent.push_back(words);
}

// The fixture does not reset this value, so a test that installs pNow sets it before giving an
// order.
uint32_t g_now = 0;
uint32_t pNow() { return g_now; }

// Floats are compared by their bit pattern, as the messages carry them: 50.0f gives 0x42480000.
uint32_t pMoveBits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

class CharCliMoveTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_charCliMoveSent.clear();
        AgWorldShutdown();
        CharCliInit();
        CharMsgSetSender(pCharCliMoveCapture);
        AddAgent(50, 10.0f, 20.0f, 0);
        AddAgent(60, 30.0f, 20.0f, 0);
        CharCliMoveSetMapRect(0, 0, 100, 100);
    }
    void TearDown() override {
        CharMsgSetSender(nullptr);
        CharCliShutdown();
        AgWorldShutdown();
        TimeSetRealClock(nullptr, nullptr);
    }
    // A failed ASSERT returns from this helper only, so SetUp would carry on; gtest then skips the
    // test body because the failure is fatal.
    static void AddAgent(uint32_t id, float x, float y, uint32_t plane) {
        AgAgentInfo info = {};
        info.id = id;
        info.kind = AG_KIND_CHARACTER;
        info.position = {x, y, plane, 0};
        info.direction = {1, 0};
        ASSERT_EQ(AgWorldAddAgent(&info), 1u);
    }
    // Velocity stays zero and the heading is always (1, 0), so only position and plane differ
    // between steps.
    static void MoveAgent(uint32_t id, float x, float y, uint32_t plane) {
        const AgPosition p = {x, y, plane, 0};
        const AgVector2 v = {0, 0}, d = {1, 0};
        ASSERT_EQ(AgAgentSetMotion(id, &p, &v, &d), 1u);
    }
};

TEST_F(CharCliMoveTest, MovementNeedsAControlledCharacterFreeToActInTheWorld) {
    const CharCliVector2 dir = {1, 0};
    const CharCliMapPoint point = {50, 50, 0};
    struct Case {
        uint32_t agent, flags;
        const char* what;
    } cases[] = {
        {0, 0, "no controlled character"},
        {50, CHAR_STATE_BUSY, "state flag 16"},
        {77, 0, "agent not in the world"},
    };
    for (const Case& c : cases) {
        CharCliSetControlled(c.agent, 7);
        CharCliSetStateFlags(c.flags);
        EXPECT_EQ(CharCliWalkDirection(&dir, 1, 768, 0, true), 0u) << c.what;
        EXPECT_EQ(CharCliWalkToPoint(&point), 0u) << c.what;
        // Naming the account needs a controlled character that is not busy, but not one present in
        // the world, so agent 77 succeeds here and fails at both walks.
        EXPECT_EQ(CharCliAccountNameSet(0, u"x"), c.agent == 77 ? 1u : 0u) << c.what;
        // Drops the name request (85) sent for agent 77, so that the emptiness check after the
        // loop speaks of movement only.
        g_charCliMoveSent.erase(std::remove_if(g_charCliMoveSent.begin(), g_charCliMoveSent.end(),
                                               [](const auto& m) { return m[0] == 85; }),
                                g_charCliMoveSent.end());
    }
    EXPECT_TRUE(g_charCliMoveSent.empty());

    // Points outside the map rectangle are not walked to.
    CharCliSetControlled(50, 7);
    CharCliSetStateFlags(0);
    // NAN compares false with both bounds, so a test for "below minimum or above maximum" would
    // let it through; the point has to be proved inside.
    const CharCliMapPoint outside[] = {{-1, 50, 0}, {50, 100.5f, 0}, {NAN, 50, 0}};
    for (const CharCliMapPoint& p : outside) EXPECT_EQ(CharCliWalkToPoint(&p), 0u) << p.x;
    EXPECT_TRUE(g_charCliMoveSent.empty());
    EXPECT_EQ(CharCliWalkToPoint(&point), 1u);
    ASSERT_EQ(g_charCliMoveSent.size(), 1u);
    EXPECT_EQ(g_charCliMoveSent[0], (std::vector<uint32_t>{69, pMoveBits(50), pMoveBits(50), 0}));
}

TEST_F(CharCliMoveTest, MovementKindsAndLocalHeading) {
    CharCliSetControlled(50, 7);
    // (forward, strafe) -> kind, as the walking rules give them.
    const struct {
        int32_t forward, strafe;
        // Kinds 1 to 3 go forward, 4 to 6 backward, 7 and 8 sideways only. With neither input the
        // kind is 1, the same as plain forward.
        uint32_t kind;
    } kinds[] = {{1, 0, 1},   {1, 1, 3}, {1, -1, 2}, {-1, 0, 4}, {-1, 1, 6},
                 {-1, -1, 5}, {0, 0, 1}, {0, 1, 8},  {0, -1, 7}};
    // Length 2 on purpose: the request carries the raw -2, while the agent's heading becomes the
    // unit vector (0, -1).
    const CharCliVector2 dir = {0, -2};
    for (const auto& k : kinds) {
        g_charCliMoveSent.clear();
        ASSERT_EQ(CharCliWalkDirection(&dir, k.forward, 768, k.strafe, true), 1u);
        ASSERT_EQ(g_charCliMoveSent.size(), 1u);
        EXPECT_EQ(g_charCliMoveSent[0],
                  (std::vector<uint32_t>{68, pMoveBits(10), pMoveBits(20), 0, pMoveBits(0),
                                         pMoveBits(-2), k.kind}))
            << k.forward << " " << k.strafe;
    }
    // The agent now heads along the normalised direction, locally.
    AgVector2 d;
    AgAgentGetDirection(&d, 50);
    EXPECT_FLOAT_EQ(d.x, 0.0f);
    EXPECT_FLOAT_EQ(d.y, -1.0f);
    // Without send only the local heading changes.
    g_charCliMoveSent.clear();
    // Length 5, so the heading becomes (3/5, 4/5).
    const CharCliVector2 east = {3, 4};
    EXPECT_EQ(CharCliWalkDirection(&east, 1, 2, 0, false), 1u);
    EXPECT_TRUE(g_charCliMoveSent.empty());
    AgAgentGetDirection(&d, 50);
    EXPECT_FLOAT_EQ(d.x, 0.6f);
    EXPECT_FLOAT_EQ(d.y, 0.8f);
}

TEST_F(CharCliMoveTest, StopIsSentOnlyAfterAUnitOfMovementOrAPlaneChange) {
    CharCliSetControlled(50, 7);
    EXPECT_EQ(CharCliStopMoving(), 1u);  // the first stop
    const struct {
        float x, y;
        uint32_t plane;
        // The distance counts from the last stop sent. From (10, 20), a shift of 0.9 on either
        // axis sends nothing, while exactly 1.0 does; that stop then becomes the new reference, so
        // repeating the position sends nothing.
        uint32_t sent;
    } steps[] = {
        {10.0f, 20.0f, 0, 0}, {10.9f, 20.0f, 0, 0}, {10.0f, 19.1f, 0, 0}, {11.0f, 20.0f, 0, 1},
        {11.0f, 20.0f, 0, 0}, {11.0f, 20.0f, 3, 1}, {11.5f, 21.0f, 3, 1}, {11.5f, 21.0f, 3, 0},
    };
    for (const auto& s : steps) {
        MoveAgent(50, s.x, s.y, s.plane);
        g_charCliMoveSent.clear();
        EXPECT_EQ(CharCliStopMoving(), s.sent) << s.x << " " << s.y << " " << s.plane;
        if (s.sent) {
            ASSERT_EQ(g_charCliMoveSent.size(), 1u);
            EXPECT_EQ(g_charCliMoveSent[0],
                      (std::vector<uint32_t>{78, pMoveBits(s.x), pMoveBits(s.y), s.plane}));
        } else {
            EXPECT_TRUE(g_charCliMoveSent.empty());
        }
    }
    // A new connection starts without a last stop.
    CharCliOnConnectionLost();
    // The agent has not moved since the step that was just refused, so only the forgotten last
    // stop lets this one through.
    EXPECT_EQ(CharCliStopMoving(), 1u);
}

TEST_F(CharCliMoveTest, ApproachLastsFor2500MsAfterAnOrderAtAValidAgent) {
    TimeSetRealClock(pNow, nullptr);
    g_now = 1000;
    CharCliSetControlled(50, 7);
    CharCliMoveTakeOrder(5, 60);  // another kind
    CharCliMoveTakeOrder(4, 99);  // no such agent
    EXPECT_EQ(CharCliIsApproaching(), 0u);
    for (uint32_t kind : {4u, 50u}) {
        g_now = 1000;
        CharCliMoveTakeOrder(kind, 60);
        // The order at 1000 opens a window up to 1000 + 2500 = 3500, end excluded: 3499 is still
        // inside, 3500 is not.
        g_now = 3499;
        EXPECT_EQ(CharCliIsApproaching(), 1u) << kind;
        g_now = 3500;
        EXPECT_EQ(CharCliIsApproaching(), 0u) << kind;
    }
    g_now = 1000;
    CharCliMoveTakeOrder(4, 60);
    // The clock still reads 1000, inside the window, so losing the controlled character is what
    // ends the approach.
    CharCliSetControlled(0, 0);
    EXPECT_EQ(CharCliIsApproaching(), 0u);
}

TEST_F(CharCliMoveTest, FacingCameraBitAndPartyFlag) {
    // Starts at non-zero values so that the zeros read below must have been written by the call.
    CharCliVector2 f = {9, 9};
    const CharCliVector2 north = {0, 1};
    CharCliSetFacing(&north);  // no controlled character: ignored
    CharCliGetFacing(&f);
    EXPECT_EQ(f.x, 0.0f);
    EXPECT_EQ(f.y, 0.0f);
    EXPECT_EQ(CharCliMoveTakeUpdateRequest(), 0u);

    CharCliSetControlled(50, 7);
    CharCliSetStateFlags(CHAR_STATE_BUSY);
    CharCliSetFacing(&north);
    CharCliGetFacing(&f);
    EXPECT_EQ(f.y, 0.0f);
    CharCliSetStateFlags(0);
    CharCliSetFacing(&north);
    CharCliGetFacing(&f);
    EXPECT_EQ(f.y, 1.0f);
    EXPECT_EQ(CharCliMoveTakeUpdateRequest(), 1u);
    // Taking the request also clears it, so one change is reported once.
    EXPECT_EQ(CharCliMoveTakeUpdateRequest(), 0u);

    // Bit 0x04 of the state word; setting it asks for an update unless the
    // agent views are in state 1.
    CharCliSetStateFlags(0x41);
    // Bits 0x40 and 0x01 must survive: 0x41 | 0x04 = 0x45, and clearing gives 0x41 again without
    // asking for an update.
    CharCliSetCameraInside(1);
    EXPECT_EQ(CharCliGetStateFlags(), 0x45u);
    EXPECT_EQ(CharCliMoveTakeUpdateRequest(), 1u);
    CharCliSetCameraInside(0);
    EXPECT_EQ(CharCliGetStateFlags(), 0x41u);
    EXPECT_EQ(CharCliMoveTakeUpdateRequest(), 0u);
    CharCliMoveSetViewState(1);
    CharCliSetCameraInside(1);
    EXPECT_EQ(CharCliGetStateFlags(), 0x45u);
    EXPECT_EQ(CharCliMoveTakeUpdateRequest(), 0u);
    CharCliSetControlled(0, 0);
    // Without a controlled character the call is ignored, so the bit set before stays in the word.
    CharCliSetCameraInside(0);
    EXPECT_EQ(CharCliGetStateFlags(), 0x45u);

    CharCliPartyFlag flag;
    CharCliGetPartyFlag(&flag);
    // An unset flag reads as positive infinity on both axes, which no real map position can equal.
    EXPECT_TRUE(std::isinf(flag.x) && flag.x > 0);
    EXPECT_TRUE(std::isinf(flag.y) && flag.y > 0);
    const CharCliPartyFlag set = {5, 6, 2, 9};
    CharCliSetPartyFlag(&set);
    CharCliGetPartyFlag(&flag);
    EXPECT_EQ(flag.x, 5.0f);
    EXPECT_EQ(flag.plane, 2u);
    EXPECT_EQ(flag.word, 9u);
}

TEST_F(CharCliMoveTest, ProgrammingErrorsAreFatal) {
    // One point more than the limit of 16. Each death check runs its statement in a child process,
    // so the second is still reached after the first aborts.
    const CharCliCompassPoint points[17] = {};
    EXPECT_DEATH(CharCliSendCompassLine(1, 17, points), "more than 16 compass points");
    EXPECT_DEATH(CharCliTurn(1.5f), "turning rate out of range");
}

}  // namespace
