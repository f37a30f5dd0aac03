// Walking: the direction of the movement keys, the turn's ramp and the resend
// thresholds, and the requests that reach the loopback game peer (which
// decodes them with its own table) from keys, clicks and mouse steering.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "Engine/Agent/Agent.h"
#include "GamePeerFixture.h"
#include "GmCamRecorder.h"
#include "GmGroundStandIn.h"
#include "Products/Zv/Gm/GmWalk.h"
#include "TsAuthPeer.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliMove.h"
#include "client/game/CharMsg.h"

namespace {

using gamepeer::kSecret;

constexpr double kGmWalkPi = 3.14159265358979323846;

double pDegrees(double y, double x) { return std::atan2(y, x) * 180.0 / kGmWalkPi; }

TEST(GmWalkRules, ForwardWithStrafeWalksTwentySixDegreesOffTheFacing) {
    // Facing +y; its right-hand perpendicular is +x. 2f + p = (1, 2): atan(1/2) = 26.565 degrees.
    const CharCliVector2 f{0, 1};
    const CharCliVector2 d = GmWalkDirection(1, 1, f);
    EXPECT_NEAR(std::hypot(d.x, d.y), 1.0, 1e-6);
    EXPECT_NEAR(pDegrees(f.y, f.x) - pDegrees(d.y, d.x), 26.565051, 1e-4);
    // Backward with strafe left: the plain normalised sum -f - p = (-1, -1).
    const CharCliVector2 b = GmWalkDirection(-1, -1, f);
    EXPECT_NEAR(b.x, -std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(b.y, -std::sqrt(0.5), 1e-6);
    // One axis alone is not normalised away from the facing's own length.
    const CharCliVector2 s = GmWalkDirection(0, -1, f);
    EXPECT_FLOAT_EQ(s.x, -1.0f);
    EXPECT_FLOAT_EQ(s.y, 0.0f);
    const CharCliVector2 k = GmWalkDirection(-1, 0, f);
    EXPECT_FLOAT_EQ(k.y, -1.0f);
}

TEST(GmWalkRules, TurnRampsUpOverOneSecond) {
    const std::vector<std::pair<float, float>> cases = {
        {0.0f, 0.425f},  {0.49f, 0.425f}, {0.5f, 0.565f}, {0.74f, 0.565f},
        {0.75f, 0.752f}, {0.99f, 0.752f}, {1.0f, 1.0f},   {5.0f, 1.0f},
    };
    for (const auto& [held, scale] : cases) EXPECT_FLOAT_EQ(GmWalkTurnScale(held), scale) << held;
}

TEST(GmWalkRules, ResendThresholds) {
    struct Case {
        uint32_t ms;
        float d2;
        bool resend;
    };
    const Case cases[] = {
        {0, 4.0f, false},      {249, 4.0f, false},     {250, 0.268f, true},
        {250, 0.2679f, false}, {499, 0.3f, true},      {499, 0.1f, false},
        {500, 0.0003f, true},  {500, 0.00029f, false}, {5000, 0.001f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GmWalkShouldResend(c.ms, c.d2), c.resend) << c.ms << " " << c.d2;
}

uint32_t& pNow() {
    static uint32_t now = 0;
    return now;
}
uint32_t pClock() { return pNow(); }

// The ground under a view position (x, y): (100 x, 100 y) on plane 2.
void pGroundUnder(float x, float y) {
    GmGround().found = true;
    GmGround().point = Vector3{100 * x, 100 * y, 0};
    GmGround().plane = 2;
}

const uint8_t kGmWalkSeed[20] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

class GmWalkPeerTest : public gamepeer::CGamePeerTest {
protected:
    void SetUp() override {
        AgWorldShutdown();
        CharCliInit();
        CharMsgRegister();
        ASSERT_NO_FATAL_FAILURE(Connect(peer.server, kGmWalkSeed));
        AgAgentInfo info = {};
        info.id = 50;
        info.kind = AG_KIND_CHARACTER;
        info.position = {100.5f, -20.25f, 2, 0};
        info.direction = {1, 0};
        ASSERT_EQ(AgWorldAddAgent(&info), 1u);
        CharCliSetControlled(50, 7);
        CharCliMoveSetMapRect(-1000, -1000, 1000, 1000);
        GmGround() = GmTestGround{};
        // The camera looks along (0, 5, 3): its ground direction is +y.
        GmCamRecReset();
        GmCamRec().viewVector = Vector3{0, 5, 3};
        pNow() = 1000;
        GmWalkSetClock(pClock);
        GmWalkShutdown();
        GmWalkSetPlayer(7);
    }
    void ShutdownClients() override {
        GmWalkShutdown();
        GmWalkSetClock(nullptr);
        CharCliShutdown();
        AgWorldShutdown();
    }
    // The ids of the messages the peer decoded so far.
    std::vector<uint32_t> Ids() {
        ToPeer();
        std::vector<uint32_t> ids;
        for (size_t m = 0; m < peer.server.received.size(); ++m) ids.push_back(Word(m, 0));
        return ids;
    }
    float Float(size_t m, size_t at) { return std::bit_cast<float>(Word(m, at)); }

    CTsGamePeer peer{kSecret, sizeof(kSecret)};
};

TEST_F(GmWalkPeerTest, ForwardWithStrafeSendsOneDirectionOffTheCameraFacing) {
    bool handled = false;
    GmWalkActionDown(GM_ACTION_FORWARD, &handled);
    EXPECT_TRUE(handled);
    GmWalkActionDown(GM_ACTION_STRAFE_RIGHT, &handled);
    GmWalkUpdate(0.05f);
    // Keys held, nothing drifted: nothing new.
    pNow() += 50;
    GmWalkUpdate(0.05f);
    ASSERT_EQ(Ids(), std::vector<uint32_t>{68});
    // The character first faces the camera's horizontal view (0, 1); 2f + p
    // with p = (1, 0) is (1, 2) / sqrt 5. Forward 1 with strafe 1 is kind 3.
    EXPECT_EQ(Word(0, 4), std::bit_cast<uint32_t>(100.5f));
    EXPECT_EQ(Word(0, 8), std::bit_cast<uint32_t>(-20.25f));
    EXPECT_EQ(Word(0, 12), 2u);
    EXPECT_NEAR(Float(0, 16), 1 / std::sqrt(5.0), 1e-6);
    EXPECT_NEAR(Float(0, 20), 2 / std::sqrt(5.0), 1e-6);
    EXPECT_EQ(Word(0, 24), 3u);
    // Releasing both stops the character: 78 with its position and plane.
    GmWalkActionUp(GM_ACTION_FORWARD, &handled);
    EXPECT_TRUE(handled);
    GmWalkActionUp(GM_ACTION_STRAFE_RIGHT, &handled);
    pNow() += 50;
    GmWalkUpdate(0.05f);
    ASSERT_EQ(Ids(), (std::vector<uint32_t>{68, 78}));
    EXPECT_EQ(Word(1, 12), 2u);
    // Nothing held and nothing held before: no further request.
    pNow() += 50;
    GmWalkUpdate(0.05f);
    EXPECT_EQ(Ids().size(), 2u);
    GmWalkActionDown(600, &handled);
    EXPECT_FALSE(handled);
}

TEST_F(GmWalkPeerTest, MovementKeysDoNothingBeforeThePlayerIsNamed) {
    GmWalkShutdown();
    bool handled = false;
    GmWalkActionDown(GM_ACTION_FORWARD, &handled);
    GmWalkUpdate(0.05f);
    // A click on ground that is there sends nothing either.
    pGroundUnder(0.1f, 0.2f);
    const float pos[2] = {0.1f, 0.2f};
    GmWalkClickToMove(pos);
    EXPECT_TRUE(Ids().empty());
}

TEST_F(GmWalkPeerTest, ClickWalksOnceAndHoldingSteersAtTheRateLimit) {
    pGroundUnder(0.1f, 0.2f);
    const float pos[2] = {0.1f, 0.2f};
    GmWalkClickToMove(pos);
    ASSERT_EQ(Ids(), std::vector<uint32_t>{69});
    EXPECT_EQ(Words(0, 4, 3), (std::vector<uint32_t>{std::bit_cast<uint32_t>(10.0f),
                                                     std::bit_cast<uint32_t>(20.0f), 2u}));
    // A second click on the same point sends nothing; it restarts the hold.
    pNow() = 1100;
    GmWalkClickToMove(pos);
    EXPECT_EQ(Ids().size(), 1u);
    // Held without moving: steering starts 750 ms after the last click.
    std::vector<uint32_t> sentAt;
    for (pNow() = 1150; pNow() <= 2600; pNow() += 50) {
        if (pNow() > 1850) {
            // The pointer moves on every step once steering runs.
            const float p[2] = {0.1f + 0.01f * float(pNow() - 1850) / 50.0f, 0.2f};
            pGroundUnder(p[0], p[1]);
            GmWalkMouseMove(p);
        }
        const size_t before = Ids().size();
        GmWalkUpdate(0.05f);
        if (Ids().size() > before) sentAt.push_back(pNow());
    }
    EXPECT_EQ(sentAt, (std::vector<uint32_t>{1850, 2100, 2350, 2600}));
    for (size_t m = 1; m < peer.server.received.size(); ++m) EXPECT_EQ(Word(m, 0), 68u) << m;
    // Releasing the button ends steering: the character stops (78 only after a
    // unit of movement, which the agent world has not advanced).
    GmWalkMouseEnd();
    const size_t before = Ids().size();
    pNow() += 300;
    GmWalkUpdate(0.05f);
    EXPECT_EQ(Ids().size(), before);
}

}  // namespace
