// The game camera: its rig's targets, pitch curve and terrain rules, the
// mode that the requests select, the fade of a character the eye comes
// close to, the cinematic's own end, and the views it refuses to show.
// Expected values are worked by hand (or in Python) in the comments.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "Base/rtl/Prop.h"
#include "Engine/Agent/Agent.h"
#include "GmCamAgentsStandIn.h"
#include "Products/Zv/Cam/GmCam.h"
#include "Products/Zv/Cam/GmCamRig.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliMove.h"
#include "client/game/CiCli.h"
#include "client/game/CommCli.h"
#include "client/game/MsCli.h"

namespace {

constexpr float kPi = 3.14159265358979f;
float pDeg(float r) { return r * 180.0f / kPi; }

// ---- The rig

TEST(GmCamRigRules, PitchCurveAndItsEnds) {
    GmCamRig rig;
    // With the initial curve: -22.5 degrees at and below 25 units, 30 at 750.
    EXPECT_NEAR(pDeg(rig.PitchFromDistance(25.0f)), -22.5f, 1e-4f);
    EXPECT_NEAR(pDeg(rig.PitchFromDistance(10.0f)), -22.5f, 1e-4f);
    EXPECT_NEAR(pDeg(rig.PitchFromDistance(750.0f)), 30.0f, 1e-4f);
    // 400: f = (376^0.35 - 1) / (726^0.35 - 1); Python gives 0.3142511 rad.
    EXPECT_NEAR(rig.PitchFromDistance(400.0f), 0.3142511f, 1e-5f);
}

TEST(GmCamRigRules, TargetYawWrapsAndTheCurrentYawTurnsTheShortWay) {
    GmCamRig rig;
    rig.targetYaw = 3.0f;
    rig.yaw = 3.0f;
    rig.TurnTargetYaw(0.5f, 0);
    // 3.5 - 2 pi = -2.7831853; the current 3.0 becomes 3.0 - 2 pi = -3.2831853.
    EXPECT_NEAR(rig.targetYaw, -2.7831853f, 1e-5f);
    EXPECT_NEAR(rig.yaw, -3.2831853f, 1e-5f);
    // Immediate sets the current yaw too, and player angles are saved.
    rig.flags |= GM_RIG_PLAYER_ANGLES;
    rig.TurnTargetYaw(-0.5f, 1);
    EXPECT_NEAR(rig.yaw, 3.0f, 1e-5f);
    EXPECT_NEAR(rig.savedYaw, 3.0f, 1e-5f);
}

TEST(GmCamRigRules, PitchAndZoomTargetsStayWithinTheirLimits) {
    GmCamRig rig;
    rig.TurnTargetPitch(5.0f, 1);
    EXPECT_FLOAT_EQ(rig.targetPitch, 0.9424779f);
    EXPECT_FLOAT_EQ(rig.pitch, 0.9424779f);
    rig.ZoomTargetDistance(-1000.0f, 0);
    EXPECT_FLOAT_EQ(rig.targetDistance, 25.0f);
    rig.ZoomTargetDistance(5000.0f, 0);
    EXPECT_FLOAT_EQ(rig.targetDistance, 750.0f);
    // The wheel zooms 93.75 a click inward; mouse zoom outward scales with the
    // distance: (400 - 25) * 0.0026666 = 1 at 400, so dy 0.1 gives -75.
    rig.targetDistance = 400.0f;
    rig.OnWheel(2);
    EXPECT_FLOAT_EQ(rig.targetDistance, 212.5f);
    EXPECT_FLOAT_EQ(rig.sinceZoom, 0.0f);
    rig.targetDistance = 400.0f;
    rig.OnMouseMove(2, Vector2{0.0f, 0.1f});
    EXPECT_NEAR(rig.targetDistance, 325.0f, 1e-3f);
}

TEST(GmCamRigRules, AFreePitchBelowTheLookAtPointLimitsTheDistance) {
    GmCamRig rig;
    rig.flags |= GM_RIG_NO_TERRAIN | GM_RIG_NO_PROPS;
    rig.pitchMode = 1;
    rig.targetPitch = rig.pitch = -0.5f;
    rig.targetDistance = rig.distance = 400.0f;
    rig.Update(0.016f, 1.49f, Vector3{0, 0, -100}, Vector2{1, 0}, GM_CAM_FOV);
    // 60 / cos(-0.5 + pi/2) = 60 / sin 0.5 = 125.15.
    EXPECT_NEAR(rig.distance, 125.15f, 0.01f);
}

TEST(GmCamRigRules, FirstUpdateSnapsAndLiftsTheLookAtPoint) {
    GmCamRig rig;
    rig.flags |= GM_RIG_NO_TERRAIN | GM_RIG_NO_PROPS;
    rig.targetDistance = 400.0f;
    rig.Update(0.016f, 1.49f, Vector3{10, 20, 0}, Vector2{0, 1}, GM_CAM_FOV);
    // The unset targets make the points snap at once; z = 0 is lifted to -20.
    EXPECT_FLOAT_EQ(rig.lookAt.current.z, -20.0f);
    EXPECT_FLOAT_EQ(rig.lookAt.current.x, 10.0f);
    EXPECT_NEAR(rig.targetYaw, kPi / 2.0f, 1e-6f);
    EXPECT_FLOAT_EQ(rig.eye.current.x, rig.eye.target.x);
    EXPECT_FLOAT_EQ(rig.savedYaw, rig.targetYaw);
    // A later look-at within 500 units is approached, not jumped to:
    // t = 0.016 * 10 = 0.16 of the 100 units.
    rig.Update(0.016f, 1.49f, Vector3{110, 20, -20}, Vector2{0, 1}, GM_CAM_FOV);
    EXPECT_NEAR(rig.lookAt.current.x, 26.0f, 1e-3f);
}

TEST(GmCamRigRules, TheRateOfOneAndAHalfIsApproached) {
    GmCamRig rig;
    rig.flags |= GM_RIG_NO_TERRAIN | GM_RIG_NO_PROPS;
    rig.Update(0.1f, 0.2f, Vector3{0, 0, -50}, Vector2{1, 0}, GM_CAM_FOV);
    EXPECT_FLOAT_EQ(rig.lastRate, 0.2f);
    rig.Update(0.1f, 1.5f, Vector3{0, 0, -50}, Vector2{1, 0}, GM_CAM_FOV);
    // 0.2 + (1.5 - 0.2) * 0.1 = 0.33; any other rate takes effect at once.
    EXPECT_NEAR(rig.lastRate, 0.33f, 1e-6f);
    rig.Update(0.1f, 1.49f, Vector3{0, 0, -50}, Vector2{1, 0}, GM_CAM_FOV);
    EXPECT_FLOAT_EQ(rig.lastRate, 1.49f);
}

TEST(GmCamRigTerrain, TheSightLineRisesOverTheGround) {
    struct Case {
        const char* what;
        std::vector<Vector2> profile;
        float s, distance, expected;
    } cases[] = {
        // (100, -50) is within the circle and above the line: s = -50 / 100.
        // (400, -100) stops the walk; it is below the new line (-100 > -200).
        {"a rise lowers the slope", {{0, 0}, {100, -50}, {200, -60}, {400, -100}}, 0, 400, -0.5f},
        // Stop at (100, -60) with s = -0.2; the ground from (50, -10) to there is
        // z = -h + 40; its crossing with the circle of 100: A = 2, B = -80,
        // h0 = (sqrt(73600) + 80) / 4 = 87.8233, s = (40 - h0) / h0 = -0.54454.
        {"the circle crossing", {{0, 0}, {50, -10}, {100, -60}}, 0, 100, -0.54454f},
        // Flat ground below the line changes nothing.
        {"open ground", {{0, 10}, {200, 10}, {500, 10}}, 0, 400, 0.0f},
        // The ground line z = -2h - 100 meets the circle of 100 at h0 = 0:
        // the slope found so far stays instead of a division by zero.
        {"a crossing at the base", {{0, -100}, {60, -220}}, 0, 100, 0.0f},
        // The walk stops at (90, -60) (60^2 + 90^2 >= 100^2), at the distance
        // of the sample before it: skipped, the end is reached, s = -0.2 stays.
        {"repeated distance at the end", {{0, 0}, {50, -10}, {90, 0}, {90, -60}}, 0, 100, -0.2f},
    };
    for (const Case& c : cases) {
        const float got = GmCamRigSlopeOverProfile(
            c.profile.data(), static_cast<uint32_t>(c.profile.size()), c.s, c.distance);
        EXPECT_TRUE(std::isfinite(got)) << c.what;
        EXPECT_NEAR(got, c.expected, 1e-4f) << c.what;
    }
}

TEST(GmCamRigTerrain, ASphereSweptDownStopsOnTheTriangleOrItsEdge) {
    // The grid's first triangle of a flat cell at z = 0 (x, y), (x + 96, y), (x, y - 96).
    const Vector3 a{0, 0, 0}, b{96, 0, 0}, c{0, -96, 0};
    const Vector3 down{0, 0, 1};
    float t = 0.0f;
    // Over the face: the sphere's bottom reaches z = 0 when its centre is at -50.
    ASSERT_EQ(GmCamSweepSphereTriangle(a, b, c, Vector3{10, -10, -10000}, 50, down, 10000, &t), 1u);
    EXPECT_NEAR(t, 9950.0f, 0.01f);
    // 30 units outside the edge x = 0: it touches it with the centre
    // sqrt(50^2 - 30^2) = 40 above.
    ASSERT_EQ(GmCamSweepSphereTriangle(a, b, c, Vector3{-30, -10, -10000}, 50, down, 10000, &t),
              1u);
    EXPECT_NEAR(t, 9960.0f, 0.01f);
    // Too far out, or the plane beyond the sweep's length.
    EXPECT_EQ(GmCamSweepSphereTriangle(a, b, c, Vector3{-60, -10, -10000}, 50, down, 10000, &t),
              0u);
    EXPECT_EQ(GmCamSweepSphereTriangle(a, b, c, Vector3{10, -10, -10000}, 50, down, 9000, &t), 0u);
}

// ---- The camera

// The camera's agents: the recording agent presentation's views.
std::map<uint32_t, GmCamTestAgent>& pAgents() { return GmCamAgentViews().views; }

class GmCamTest : public testing::Test {
protected:
    void SetUp() override {
        GmCamAgentViews() = GmCamTestAgents{};
        pAgents()[7] = GmCamTestAgent{{100, 200, 0}, {1, 0}, 100, 0, 255};
        GmCamAgentViews().focus = 7;
        GmCamClear();
        GmCamFirstPerson() = 0;
        GmCamFirstPersonExit() = 0;
        CharCliSetCameraInside(0);
    }
    void TearDown() override {
        GmCamClear();
        if (CiCliIsPlaying()) CiCliStop();
        AgWorldShutdown();
    }
    static bool Inside() { return (CharCliGetStateFlags() & CHAR_STATE_CAMERA_INSIDE) != 0; }
    static void Frames(uint32_t n, float dt, Vector3* eye, Vector3* look, float* fov) {
        for (uint32_t i = 0; i < n; ++i) GmCamUpdate(eye, look, dt, fov);
    }
};

TEST_F(GmCamTest, RequestsSelectTheModeByPriority) {
    const struct {
        std::vector<std::pair<uint32_t, uint32_t>> requests;
        uint32_t mode;
    } cases[] = {
        {{}, GM_CAM_MODE_FOLLOW},
        {{{2, 1}, {0, 1}}, GM_CAM_MODE_FREE},
        {{{0, 1}}, GM_CAM_MODE_CINEMATIC},
        {{{0, 1}, {2, 1}, {2, 0}}, GM_CAM_MODE_CINEMATIC},
        {{{7, 1}, {6, 1}}, GM_CAM_MODE_OBSERVER},
        {{{6, 1}, {0, 1}}, GM_CAM_MODE_OVERVIEW},
        {{{1, 1}, {9, 1}}, GM_CAM_MODE_ORBIT},
        {{{9, 1}, {5, 1}}, GM_CAM_MODE_PAIR},
        {{{5, 1}, {3, 1}}, GM_CAM_MODE_TRAIL},
        {{{3, 1}}, GM_CAM_MODE_CHASE},
        {{{4, 1}, {8, 1}}, GM_CAM_MODE_FOLLOW},
    };
    for (const auto& c : cases) {
        GmCamClear();
        for (const auto& r : c.requests) GmCamSetRequest(r.first, r.second);
        EXPECT_EQ(GmCamGetModeId(), c.mode);
    }
    // Requests 4 and 8 are kept for reading back.
    GmCamClear();
    GmCamSetRequest(4, 3);
    EXPECT_EQ(GmCamGetRequest(4), 3u);
    EXPECT_EQ(GmCamGetMode(), nullptr);  // no rebuild: the mode id did not change
}

TEST_F(GmCamTest, ClearLeavesNoModeUntilTheNextFollow) {
    GmCamSetRequest(3, 1);
    GmCamFollowAgent(7);
    ASSERT_NE(GmCamGetMode(), nullptr);
    GmCamClear();
    EXPECT_EQ(GmCamGetMode(), nullptr);
    EXPECT_EQ(GmCamGetRequest(3), 0u);
    Vector3 eye{1, 2, 3}, look{4, 5, 6};
    float fov = 0.5f;
    GmCamUpdate(&eye, &look, 0.016f, &fov);
    EXPECT_FLOAT_EQ(eye.x, 1.0f);  // no mode: the outputs keep their values
    EXPECT_FLOAT_EQ(fov, 0.5f);
    GmCamFollowAgent(7);
    EXPECT_NE(GmCamGetMode(), nullptr);
}

TEST_F(GmCamTest, TheFollowCameraAimsAtTheCharacter) {
    GmCamFollowAgent(7);
    Vector3 eye{}, look{};
    float fov = 0.0f;
    Frames(1, 0.016f, &eye, &look, &fov);
    // The look-at point is 0.92 of the height up; the eye starts 400 behind
    // along the facing (+x) at the rig's initial pitch target 0.224.
    EXPECT_FLOAT_EQ(look.x, 100.0f);
    EXPECT_FLOAT_EQ(look.z, -92.0f);
    EXPECT_LT(eye.x, look.x);
    EXPECT_NEAR(fov, GM_CAM_FOV, 1e-6f);
    // The eye comes to 400 units away as the rig settles.
    Frames(300, 0.05f, &eye, &look, &fov);
    const Vector3 d = {look.x - eye.x, look.y - eye.y, look.z - eye.z};
    EXPECT_NEAR(std::sqrt(d.LengthSquared()), 400.0f, 1.0f);
    EXPECT_NEAR(std::atan2(d.y, d.x), 0.0f, 1e-3f);
    // A character flagged 0x2000 is aimed at a third of its height.
    pAgents()[7].flags = 0x2000;
    Frames(1, 0.016f, &eye, &look, &fov);
    EXPECT_NEAR(GmCamGetRig().lookAt.target.z, -33.0f, 1e-4f);
}

TEST_F(GmCamTest, TheCloseEyeFadesTheFocusCharacter) {
    // Alpha from the squared distance: 60 -> round(5 * 0.1 * 255) = 128.
    const struct {
        float d;
        uint8_t alpha;
    } table[] = {{60.0f, 128}, {55.0f, 0}, {40.0f, 0}, {65.0f, 255}, {64.0f, 230}};
    for (const auto& c : table) EXPECT_EQ(GmCamFadeAlphaFor(c.d * c.d), c.alpha) << c.d;

    // Through the camera: a saved distance of 50 puts the eye 50 away. The
    // camera-inside flag belongs to the controlled character.
    CharCliSetControlled(7, 0);
    GmCamGetRig().savedDistance = 50.0f;
    GmCamFollowAgent(7);
    Vector3 eye{}, look{};
    float fov = 0.0f;
    Frames(60, 0.05f, &eye, &look, &fov);
    EXPECT_EQ(pAgents()[7].opacity, 0);
    EXPECT_EQ(GmCamGetFadedAgent(), 7u);
    EXPECT_TRUE(Inside());
    // Zooming out to 400 clears the fade and the camera-inside flag.
    GmCamWheel(-5);
    Frames(120, 0.05f, &eye, &look, &fov);
    EXPECT_EQ(pAgents()[7].opacity, 255);
    EXPECT_EQ(GmCamGetFadedAgent(), 0u);
    EXPECT_FALSE(Inside());
    CharCliSetControlled(0, 0);
}

TEST_F(GmCamTest, WheelingInToTheMinimumEntersFirstPersonAndOutwardClicksLeaveIt) {
    GmCamFollowAgent(7);
    Vector3 eye{}, look{};
    float fov = 0.0f;
    Frames(1, 0.016f, &eye, &look, &fov);
    GmCamWheel(10);  // 400 - 937.5 -> the minimum 25
    EXPECT_EQ(GmCamFirstPerson(), 1u);
    Frames(1, 0.016f, &eye, &look, &fov);
    EXPECT_FLOAT_EQ(GmCamGetRig().minDistance, 1.0f);
    // Two outward clicks stay within the threshold of 2; a third leaves.
    GmCamWheel(-1);
    GmCamWheel(-1);
    Frames(1, 0.016f, &eye, &look, &fov);
    EXPECT_EQ(GmCamFirstPerson(), 1u);
    GmCamWheel(-1);
    Frames(1, 0.016f, &eye, &look, &fov);
    EXPECT_EQ(GmCamFirstPerson(), 0u);
    EXPECT_FLOAT_EQ(GmCamGetRig().minDistance, 25.0f);
}

TEST_F(GmCamTest, TheCinematicEndsItselfAndThatFrameKeepsItsCamera) {
    GmCamFollowAgent(7);
    CiCliStart();
    const float e[3] = {500, 600, -300}, l[3] = {520, 640, -100};
    CiCliSetCamera(e, l, 1.0f, 0);
    GmCamSetRequest(0, 1);
    ASSERT_EQ(GmCamGetModeId(), GM_CAM_MODE_CINEMATIC);
    Vector3 eye{}, look{};
    float fov = 0.0f;
    GmCamUpdate(&eye, &look, 0.016f, &fov);
    EXPECT_FLOAT_EQ(eye.x, 500.0f);
    EXPECT_FLOAT_EQ(look.y, 640.0f);
    EXPECT_FLOAT_EQ(fov, 1.0f);
    // The script stops: the mode clears its request during its own update,
    // the frame still shows the cinematic's camera, the follow mode runs next.
    CiCliScriptStopped();
    GmCamUpdate(&eye, &look, 0.016f, &fov);
    EXPECT_FLOAT_EQ(eye.x, 500.0f);
    EXPECT_EQ(GmCamGetRequest(0), 0u);
    EXPECT_EQ(GmCamGetModeId(), GM_CAM_MODE_FOLLOW);
    ASSERT_NE(GmCamGetMode(), nullptr);
    GmCamUpdate(&eye, &look, 0.016f, &fov);
    EXPECT_FLOAT_EQ(look.x, 100.0f);  // the character again
}

TEST_F(GmCamTest, UnusableCamerasKeepTheLastView) {
    GmCamFollowAgent(7);
    CiCliStart();
    const float e[3] = {500, 600, -300}, l[3] = {520, 640, -100};
    CiCliSetCamera(e, l, 1.0f, 0);
    GmCamSetRequest(0, 1);
    Vector3 eye{}, look{};
    float fov = 0.0f;
    GmCamUpdate(&eye, &look, 0.016f, &fov);
    // A field of view of 0 and a NaN position from the server: the view stays.
    CiCliSetCamera(e, l, 0.0f, 0);
    GmCamUpdate(&eye, &look, 0.016f, &fov);
    EXPECT_FLOAT_EQ(fov, 1.0f);
    const float bad[3] = {NAN, 1, 2};
    CiCliSetCamera(bad, l, 1.2f, 0);
    GmCamUpdate(&eye, &look, 0.016f, &fov);
    EXPECT_FLOAT_EQ(eye.x, 500.0f);
    EXPECT_FLOAT_EQ(fov, 1.0f);
    // The cinematic gone without its mode noticing: no camera is asked for.
    CiCliStop();
    GmCamUpdate(&eye, &look, 0.016f, &fov);
    EXPECT_FLOAT_EQ(eye.x, 500.0f);
    // An unknown map marker for the observer camera is refused.
    GmCamClear();
    GmCamFollowMarker(12345);
    GmCamSetRequest(7, 1);
    EXPECT_EQ(GmCamGetMode(), nullptr);
}

TEST_F(GmCamTest, AVerticalViewGivesThePreviousOne) {
    GmCamFollowAgent(7);
    Vector3 eye{}, look{};
    float fov = 0.0f;
    Frames(1, 0.016f, &eye, &look, &fov);
    const Vector3 before = eye;
    // Put the rig's eye straight over its look-at point.
    GmCamRig& rig = GmCamGetRig();
    rig.eye.current = Vector3{rig.lookAt.current.x, rig.lookAt.current.y, -900};
    Vector3 e2{}, l2{};
    float f2 = 0.0f;
    GmCamGetView(&e2, &l2, &f2);
    EXPECT_FLOAT_EQ(e2.x, before.x);
    EXPECT_FLOAT_EQ(e2.z, before.z);
}

TEST_F(GmCamTest, PairEffectsOnlyOnThePairMaps) {
    MsCliInstance map{};
    map.type = 1;
    map.mapId = 100;
    MsCliSetInstance(&map);
    GmCamFollowAgent(7);
    // Skill 2320 on map 100: recorded, but no pair camera.
    const GmCamBuffEvent buff = {7, 2320, 0, 55};
    GmCamOnBuffAdded(&buff);
    EXPECT_EQ(GmCamGetRequest(9), 0u);
    EXPECT_EQ(GmCamGetModeId(), GM_CAM_MODE_FOLLOW);
    // A recorded effect of skill 2504 holds the distance in [400, 550] and
    // aims 150 ahead and 180 up; it is replayed to a new mode.
    const GmCamBuffEvent far = {7, 2504, 0, 56};
    GmCamOnBuffAdded(&far);
    GmCamSetRequest(3, 1);
    Vector3 eye{}, look{};
    float fov = 0.0f;
    Frames(1, 0.016f, &eye, &look, &fov);
    EXPECT_FLOAT_EQ(GmCamGetRig().lookAt.target.x, 250.0f);
    EXPECT_FLOAT_EQ(GmCamGetRig().lookAt.target.z, -180.0f);
    EXPECT_FLOAT_EQ(GmCamGetRig().minDistance, 400.0f);
    GmCamOnBuffRemoved(56);
    Frames(1, 0.016f, &eye, &look, &fov);
    EXPECT_FLOAT_EQ(GmCamGetRig().lookAt.target.z, -92.0f);
    EXPECT_FLOAT_EQ(GmCamGetRig().minDistance, 25.0f);
    GmCamOnBuffRemoved(55);

    // On map 687 the same skill switches to the pair camera and back.
    map.mapId = 687;
    MsCliSetInstance(&map);
    GmCamOnBuffAdded(&buff);
    EXPECT_EQ(GmCamGetModeId(), GM_CAM_MODE_PAIR);
    GmCamOnBuffRemoved(55);
    EXPECT_EQ(GmCamGetRequest(9), 0u);
    EXPECT_EQ(GmCamGetModeId(), GM_CAM_MODE_CHASE);
    MsCliShutdown();
}

TEST_F(GmCamTest, FreeCameraKeys) {
    uint32_t handled = 0;
    GmCamFreeKeyDown(87, &handled);
    EXPECT_EQ(handled, 1u);
    EXPECT_EQ(GmCamGetFreeKeys(), 1u);
    GmCamFreeKeyDown(83, &handled);  // back clears forward
    EXPECT_EQ(GmCamGetFreeKeys(), 2u);
    handled = 0;
    GmCamFreeKeyDown(0, &handled);  // the report key is not marked handled
    EXPECT_EQ(handled, 0u);
    EXPECT_EQ(GmCamGetFreeKeys(), 2u | 64u);
    GmCamFreeKeyUp(83, &handled);
    GmCamFreeKeyUp(0, &handled);
    EXPECT_EQ(GmCamGetFreeKeys(), 0u);
    const float speed = GmCamGetFreeSpeed();
    GmCamFreeKeyDown(7, &handled);
    EXPECT_FLOAT_EQ(GmCamGetFreeSpeed(), speed * 0.75f);
    GmCamFreeKeyDown(8, &handled);
    EXPECT_NEAR(GmCamGetFreeSpeed(), speed, 1e-6f);
    handled = 0;
    GmCamFreeKeyDown(99, &handled);
    EXPECT_EQ(handled, 0u);
}

TEST_F(GmCamTest, TheOrbitTurnsSlowlyUntilTheMouseAndAimsAtADeadCharactersFeet) {
    GmCamFollowAgent(7);
    Vector3 eye{}, look{};
    float fov = 0.0f;
    Frames(1, 0.1f, &eye, &look, &fov);
    GmCamSetRequest(1, 1);
    ASSERT_EQ(GmCamGetModeId(), GM_CAM_MODE_ORBIT);
    GmCamRig& rig = GmCamGetRig();
    const float yaw0 = rig.targetYaw;
    // The eye is behind the facing (yaw 0 = facing yaw): the turn goes the
    // negative way, 0.04 radians a second.
    Frames(10, 0.1f, &eye, &look, &fov);
    EXPECT_NEAR(rig.targetYaw - yaw0, -0.04f, 1e-4f);
    EXPECT_FLOAT_EQ(rig.minDistance, 150.0f);
    EXPECT_FLOAT_EQ(rig.targetDistance, 700.0f);
    // Alive, the aim rises toward 0.92 of the height at 100 units a second:
    // 1 s of frames took it from 0 to -92.
    EXPECT_NEAR(rig.targetHeight, -92.0f, 1e-3f);
    // Dead: back down to the feet, 10 units a frame of 0.1 s.
    pAgents()[7].flags = 0x10;
    Frames(5, 0.1f, &eye, &look, &fov);
    EXPECT_NEAR(rig.targetHeight, -42.0f, 1e-3f);
    // The mouse stops the automatic turn.
    GmCamMouseMove(0, Vector2{0, 0});
    const float yaw1 = rig.targetYaw;
    Frames(10, 0.1f, &eye, &look, &fov);
    EXPECT_FLOAT_EQ(rig.targetYaw, yaw1);
    // Leaving the orbit gives back the minimum distance.
    GmCamSetRequest(1, 0);
    EXPECT_FLOAT_EQ(rig.minDistance, 25.0f);
}

TEST_F(GmCamTest, TheFreeCameraFliesAlongItsViewWithItsKeys) {
    GmCamFollowAgent(7);
    Vector3 eye{}, look{};
    float fov = 0.0f;
    Frames(200, 0.05f, &eye, &look, &fov);
    GmCamSetRequest(2, 1);
    ASSERT_EQ(GmCamGetModeId(), GM_CAM_MODE_FREE);
    GmCamRig& rig = GmCamGetRig();
    EXPECT_NE(rig.flags & GM_RIG_NO_TERRAIN, 0u);
    // One frame to settle at the eye's position, then forward for 0.1 s:
    // 50 units a second along the view, 5 units.
    Frames(1, 0.0f, &eye, &look, &fov);
    const Vector3 from = rig.lookAt.target;
    Vector3 dir = {rig.lookAt.current.x - rig.eye.current.x,
                   rig.lookAt.current.y - rig.eye.current.y,
                   rig.lookAt.current.z - rig.eye.current.z};
    dir *= 1.0f / std::sqrt(dir.LengthSquared());
    uint32_t handled = 0;
    GmCamFreeKeyDown(87, &handled);
    Frames(1, 0.1f, &eye, &look, &fov);
    GmCamFreeKeyUp(87, &handled);
    const Vector3 to = rig.lookAt.target;
    EXPECT_NEAR(to.x - from.x, 5.0f * dir.x, 1e-3f);
    EXPECT_NEAR(to.y - from.y, 5.0f * dir.y, 1e-3f);
    // Back to the follow camera: the terrain rules return.
    GmCamSetRequest(2, 0);
    EXPECT_EQ(rig.flags & GM_RIG_NO_TERRAIN, 0u);
}

TEST_F(GmCamTest, ThePairCameraFramesThePartnerOrFollowsAlone) {
    MsCliInstance map{};
    map.type = 1;
    map.mapId = 686;
    MsCliSetInstance(&map);
    GmCamFollowAgent(7);
    const GmCamBuffEvent buff = {7, 2401, 0, 9};
    GmCamOnBuffAdded(&buff);
    ASSERT_EQ(GmCamGetModeId(), GM_CAM_MODE_PAIR);
    Vector3 eye{}, look{};
    float fov = 0.0f;
    // No partner: a follow camera with the limits 25 to 750, aimed 0.92 of the height up.
    Frames(1, 0.05f, &eye, &look, &fov);
    GmCamRig& rig = GmCamGetRig();
    EXPECT_FLOAT_EQ(rig.minDistance, 25.0f);
    EXPECT_FLOAT_EQ(rig.maxDistance, 750.0f);
    EXPECT_FLOAT_EQ(rig.lookAt.target.z, -92.0f);
    // An ally of allegiance code "nonc" at (300, 200): the look-at point is
    // the middle, 0.92 of the followed height up, the distance within 600-800.
    pAgents()[8] = GmCamTestAgent{{300, 200, 0}, {1, 0}, 50, 0, 255};
    GmCamAgentViews().found[128] = {8};
    AgAgentInfo partner{};
    partner.id = 8;
    partner.kind = AG_KIND_CHARACTER;
    partner.allegiance = 0x6E6F6E63;
    partner.position = {300, 200, 0, 0};
    partner.direction = {1, 0};
    ASSERT_EQ(AgWorldAddAgent(&partner), 1u);
    Frames(1, 0.05f, &eye, &look, &fov);
    EXPECT_FLOAT_EQ(rig.lookAt.target.x, 200.0f);
    EXPECT_FLOAT_EQ(rig.lookAt.target.z, -92.0f);
    EXPECT_FLOAT_EQ(rig.minDistance, 600.0f);
    EXPECT_FLOAT_EQ(rig.maxDistance, 800.0f);
    GmCamOnBuffRemoved(9);
    EXPECT_EQ(GmCamGetModeId(), GM_CAM_MODE_FOLLOW);
    MsCliShutdown();
}

// The report line, against a hand computation: look-at (100, 200, -50), eye
// (-200, -200, -350): lookAt - eye = (300, 400, 300), distance sqrt(340000) =
// 583.1; heading atan2(400, 300) - 180 deg = -126.87, +360 = 233.13;
// elevation asin(300 / 583.1) = 30.96 deg; the rig's 75 degrees.
TEST_F(GmCamTest, TheFreeCameraReportLine) {
    GmCamRig rig;
    rig.lookAt.current = {100, 200, -50};
    rig.eye.current = {-200, -200, -350};
    char16_t line[GM_CAM_REPORT_CHARS];
    GmCamFreeReport(rig, line, GM_CAM_REPORT_CHARS);
    EXPECT_EQ(std::u16string(line),
              u"TargetPos: (100, 200, -50)    CameraPos: (-200, -200, -350)    Angle: (233, 31)"
              u"    ViewDistance: (583)    Fov: (75)");
    // A short buffer is cut and terminated.
    char16_t shortLine[10];
    GmCamFreeReport(rig, shortLine, 10);
    EXPECT_EQ(std::u16string(shortLine), u"TargetPos");
}

std::vector<uint32_t>& pLines() {
    static std::vector<uint32_t> lines;
    return lines;
}

// Holding the report key posts one line on the local channel per press.
TEST_F(GmCamTest, TheFreeCameraReportsOncePerPress) {
    PropContext* old = PropGetCurrent();
    PropContext* prop = PropCreate(PROP_FLAG_INTERACTIVE);
    PropSetCurrent(prop);
    pLines().clear();
    GameSetBroadcast([](uint32_t code, uintptr_t channel, uintptr_t) {
        if (code == COMM_EVENT_LINE) pLines().push_back(uint32_t(channel));
    });
    GmCamFollowAgent(7);
    GmCamSetRequest(2, 1);
    Vector3 eye{}, look{};
    float fov = 0.0f;
    uint32_t handled = 0;
    GmCamFreeKeyDown(0, &handled);
    Frames(3, 0.05f, &eye, &look, &fov);
    EXPECT_EQ(pLines(), std::vector<uint32_t>{10});
    GmCamFreeKeyUp(0, &handled);
    Frames(1, 0.05f, &eye, &look, &fov);
    GmCamFreeKeyDown(0, &handled);
    Frames(2, 0.05f, &eye, &look, &fov);
    GmCamFreeKeyUp(0, &handled);
    EXPECT_EQ(pLines().size(), 2u);
    GmCamSetRequest(2, 0);
    GameSetBroadcast(nullptr);
    PropSetCurrent(old);
    PropDestroy(prop);
}

}  // namespace
