// Projectiles: which flights are refused, the arc fitted over a ground
// profile, the model's placement along the flight and the removal at impact.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "AvCharTestFixture.h"
#include "Engine/Agent/Agent.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapVis.h"
#include "Engine/model/MdlInst.h"
#include "LogCapture.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvProj.h"

namespace {

using namespace avchar_test;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class AvProjTest : public AvCharModelTest {
protected:
    void SetUp() override {
        AvCharModelTest::SetUp();
        AgWorldShutdown();
        // An empty map: flat ground at height 0.
        ASSERT_EQ(MapLoad(u"(null)", 0, nullptr, 0), 1u);
        AvInit();
        FileMakeName(kCharAnimFile, m_name);
    }
    void TearDown() override {
        AvShutdown();
        AgWorldShutdown();
        if (MapGetCurrent()) MapUnload();
        MapVisShutdown();
        AvCharModelTest::TearDown();
    }
    // One draw pass; the number of pieces it drew.
    static uint32_t Step(float seconds) {
        Array<HGrModel> list;
        uint32_t first = 0, count = 0;
        AvCollect(&list, &first, seconds, &count);
        for (HGrModel h : list) HandleClose(h);
        return count;
    }
    AvProjectile* Launch(const Vector3& from, const Vector3& to, float seconds) {
        return AvProjCreate(m_name, &from, &to, seconds, 0);
    }
    char16_t m_name[8] = {};
};

TEST_F(AvProjTest, FlightsOutsideTwelveToFiveThousandUnitsAreRefused) {
    const struct {
        Vector3 to;
        bool created;
    } cases[] = {
        {{11.0f, 0.0f, 0.0f}, false},     {{12.0f, 0.0f, 0.0f}, true},
        {{0.0f, 12.0f, -40.0f}, true},    {{5000.0f, 0.0f, 0.0f}, true},
        {{5001.0f, 0.0f, 0.0f}, false},   {{3000.0f, 4001.0f, 0.0f}, false},  // 5000.8
        {{3000.0f, 4000.0f, 0.0f}, true},
    };
    const Vector3 from{0.0f, 0.0f, 0.0f};
    uint32_t expected = 0;
    for (const auto& c : cases) {
        AvProjectile* p = Launch(from, c.to, 1.0f);
        EXPECT_EQ(p != nullptr, c.created) << c.to.x << "," << c.to.y;
        expected += c.created ? 1 : 0;
    }
    EXPECT_EQ(AvProjGetActiveCount(), expected);
}

TEST_F(AvProjTest, ZeroLengthNonFiniteAndTimelessFlightsAreLoggedAndIgnored) {
    LogQueueRec* log = LogQueueOpen(0);
    const Vector3 origin{0.0f, 0.0f, 0.0f}, ahead{100.0f, 0.0f, 0.0f};
    const struct {
        Vector3 from, to;
        float seconds;
        const char* logged;  // null: refused without a line
    } cases[] = {
        {origin, origin, 1.0f, "the start is the target"},
        {{0.0f, kNaN, 0.0f}, ahead, 1.0f, "not finite"},
        {origin, {100.0f, 0.0f, kInf}, 1.0f, "not finite"},
        {origin, ahead, kNaN, "not finite"},
        {origin, ahead, -1.0f, "negative flight time"},
        {origin, ahead, 0.0f, nullptr},
    };
    for (const auto& c : cases) {
        LogCaptureTake(log);
        EXPECT_EQ(AvProjCreate(m_name, &c.from, &c.to, c.seconds, 0), nullptr) << c.seconds;
        const std::string lines = LogCaptureTake(log);
        if (c.logged)
            EXPECT_NE(lines.find(c.logged), std::string::npos) << lines;
        else
            EXPECT_EQ(lines.find("Projectile"), std::string::npos) << lines;
    }
    EXPECT_EQ(AvProjGetActiveCount(), 0u);
    LogQueueClose(log);
}

TEST_F(AvProjTest, TheArcRisesOverTheGroundProfile) {
    // Refit through an obstacle point (d, z) and the end (L.d, L.z), with
    // h = L.d / T: a = (z h T - L.z d) h / ((d - T h) d T), vz0 = L.z / T - a T.
    // Worked by hand (and checked in Python) for each row.
    struct Case {
        const char* what;
        Vector3 profile[4];
        uint32_t count;
        float endZ, seconds;
        bool ok;
        float vz0, accel;
    };
    const Case cases[] = {
        // Flat: a = 720, vz0 = 0 / 1 - 720.
        {"flat", {{0, 0, 0}, {1000, 0, 0}}, 2, 0.0f, 1.0f, true, -720.0f, 720.0f},
        // Wall 300 high halfway: the arc (360 - 720) 0.5 = -180 passes below
        // -300, so a = (-300 1000 1000) / ((500 - 1000) 500) = 1200.
        {"wall", {{0, 0, 0}, {500, 0, -300}, {1000, 0, 0}}, 3, 0.0f, 1.0f, true, -1200.0f, 1200.0f},
        // A wall 2000 high at T = 0.5 (h = 2000) wants a = 32000: held at 7200,
        // vz0 = -7200 x 0.5.
        {"cap", {{0, 0, 0}, {500, 0, -2000}, {1000, 0, 0}}, 3, 0.0f, 0.5f, true, -3600.0f, 7200.0f},
        // T = 0.25 never refits: vz0 = -720 x 0.25.
        {"short", {{0, 0, 0}, {500, 0, -300}, {1000, 0, 0}}, 3, 0.0f, 0.25f, true, -180.0f, 720.0f},
        // A target 100 above the ground's end: the arc ends there, -100 - 720.
        {"high target", {{0, 0, 0}, {1000, 0, 0}}, 2, -100.0f, 1.0f, true, -820.0f, 720.0f},
        // A ground end above the target: the arc ends on the ground, -50 - 720.
        {"high ground", {{0, 0, 0}, {1000, 0, -50}}, 2, 0.0f, 1.0f, true, -770.0f, 720.0f},
        // Points in order: the first (250, -300) refits to a = 1600; the arc
        // then passes over (500, -100) at (800 - 1600) 0.5 = -400.
        {"in order",
         {{0, 0, 0}, {250, 0, -300}, {500, 0, -100}, {1000, 0, 0}},
         4,
         0.0f,
         1.0f,
         true,
         -1600.0f,
         1600.0f},
        // T = 10: vz0 = -7200 is beyond 5000.
        {"slow", {{0, 0, 0}, {1000, 0, 0}}, 2, 0.0f, 10.0f, false, 0.0f, 0.0f},
        // The end at distance 0.
        {"no length", {{0, 0, 0}, {0, 0, 0}}, 2, 0.0f, 1.0f, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        AvProjArc arc;
        ASSERT_EQ(AvProjFitArc(c.profile, c.count, c.endZ, c.seconds, 0.0f, &arc), c.ok ? 1u : 0u)
            << c.what;
        if (!c.ok) continue;
        EXPECT_NEAR(arc.vz0, c.vz0, 0.01f) << c.what;
        EXPECT_NEAR(arc.accel, c.accel, 0.01f) << c.what;
        EXPECT_NEAR(arc.vx, c.profile[c.count - 1].x / c.seconds, 0.01f) << c.what;
        EXPECT_NEAR(arc.vy, 0.0f, 0.001f) << c.what;
    }
    // The heading splits the horizontal speed: (3, 4) / 5 x 500.
    const Vector3 line[2] = {{0, 0, 0}, {500, 0, 0}};
    AvProjArc arc;
    ASSERT_EQ(AvProjFitArc(line, 2, 0.0f, 1.0f, std::atan2(4.0f, 3.0f), &arc), 1u);
    EXPECT_NEAR(arc.vx, 300.0f, 0.01f);
    EXPECT_NEAR(arc.vy, 400.0f, 0.01f);
}

TEST_F(AvProjTest, TheModelFollowsTheArcAndGoesAfterItsFlightTime) {
    // From (100, 200, -30) to (1100, 200, -30) in 1 s over flat ground at 0:
    // the ground end (0 - -30 = 30) lies below the target (0), so L.z = 0,
    // a = 720, vz0 = -720: z(t) = -30 + (720 t - 720) t.
    AvProjectile* p = Launch({100.0f, 200.0f, -30.0f}, {1100.0f, 200.0f, -30.0f}, 1.0f);
    ASSERT_NE(p, nullptr);
    const struct {
        float step, x, z;
    } frames[] = {{0.25f, 350.0f, -30.0f - 135.0f},
                  {0.25f, 600.0f, -30.0f - 180.0f},
                  {0.5f, 1100.0f, -30.0f}};  // elapsed exactly T: still drawn
    for (const auto& f : frames) {
        EXPECT_GT(Step(f.step), 0u);
        ASSERT_EQ(AvProjGetActiveCount(), 1u);
        const ModelInstance* m = MDL_RESOLVE(p->model);
        EXPECT_NEAR(m->position.x, f.x, 0.01f);
        EXPECT_NEAR(m->position.y, 200.0f, 0.01f);
        EXPECT_NEAR(m->position.z, f.z, 0.01f);
    }
    // At the top of the arc (t = 0.5) the flight is level along +x: F = (1,
    // 0, 0), U = (0, 0, -1), R = U x F = (0, -1, 0); forward = (R.y, F.y,
    // U.y), up = (R.z, F.z, U.z). Checked after a fresh launch.
    EXPECT_EQ(Step(0.01f), 0u);
    EXPECT_EQ(AvProjGetActiveCount(), 0u);

    AvProjectile* q = Launch({0.0f, 0.0f, 0.0f}, {1000.0f, 0.0f, 0.0f}, 1.0f);
    ASSERT_EQ(q, p) << "the freed record is taken again";
    Step(0.5f);
    const ModelInstance* m = MDL_RESOLVE(q->model);
    EXPECT_NEAR(m->forward.x, -1.0f, 0.005f);
    EXPECT_NEAR(m->forward.y, 0.0f, 0.005f);
    EXPECT_NEAR(m->forward.z, 0.0f, 0.005f);
    EXPECT_NEAR(m->up.x, 0.0f, 0.005f);
    EXPECT_NEAR(m->up.z, -1.0f, 0.005f);
}

TEST_F(AvProjTest, WithoutAMapNoArcIsTracedAndNothingIsCreated) {
    MapUnload();
    EXPECT_EQ(Launch({0.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, 1.0f), nullptr);
    EXPECT_EQ(AvProjGetActiveCount(), 0u);
}

}  // namespace
