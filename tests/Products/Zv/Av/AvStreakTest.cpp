// Agent streaks: refusals, emission along the sampled link points and the
// smoothing curve, and the fade in whole alpha steps with the fraction
// carried from frame to frame.
#include <gtest/gtest.h>

#include <cmath>

#include "AvCharTestFixture.h"
#include "Engine/graphics/GrBackEnd.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrPerf.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/RecBackEnd.h"
#include "Products/Zv/Av/AvStreak.h"
#include "client/game/ConstTable.h"

namespace {

using namespace avchar_test;

class AvStreakTest : public AvCharModelTest {
protected:
    void SetUp() override {
        RecReset();
        static const GrBackEnds kBackEnds = {RecEntry8, RecEntry9};
        GrSetBackEnds(&kBackEnds);
        GrDevInit();
        GrTransInit();
        m_device = GrDevCreate(3, 0, nullptr);
        ASSERT_NE(m_device, nullptr);
        AvCharModelTest::SetUp();
        const std::vector<uint8_t> table = ReadFixture("streaks.bin");
        ASSERT_EQ(ConstTableLoad(table.data(), uint32_t(table.size())), 1u);
    }
    void TearDown() override {
        AvStreakShutdown();
        EXPECT_EQ(AvStreakGetCount(), 0u);
        AvCharModelTest::TearDown();
        ConstTableReset();
        GrTex2dShutdown();
        GrTexShutdown();
        if (m_device) HandleClose(m_device);
        GrTransShutdown();
        GrDevShutdown();
        GrPerfShutdown();
        GrIdShutdown();
        GrSetBackEnds(nullptr);
    }
    HGrDevice m_device = nullptr;
    // A ready instance of the writer's model posed at the point.
    HModel Source(const Vector3& at) {
        HModel m = Create(kCharAnimFile, at);
        Pose(m, at);
        return m;
    }
    static void Pose(HModel m, const Vector3& at) {
        const Vector3 forward{1.0f, 0.0f, 0.0f};
        ModelSetPosition(m, &at, &forward);
        Array<HGrModel> list;
        ModelUpdate(m, &list, 0.0f, 0);
    }
    static void Points(HModel m, Vector3* base, Vector3* tip) {
        Array<Vector3> p;
        ModelGetLinkLocations(m, kStreakLink, &p, nullptr);
        ASSERT_EQ(p.Count(), 2u);
        *base = p[0];
        *tip = p[1];
    }
    static uint32_t Collect(float elapsed) {
        Array<HGrModel> list;
        return AvStreakCollect(&list, elapsed);
    }
    static uint32_t AlphaOf(const AvStreakVertex& v) { return v.color >> 24; }
};

TEST_F(AvStreakTest, NothingIsMadeWithoutASourceADurationOrItsLinkPoints) {
    HModel posed = Source({0, 0, 0});
    // An instance of a file the archive lacks is never posed: no link points.
    HModel missing = Create(0x4999);
    // Kind 0 is the empty kind: no segments, nothing to show.
    const struct {
        uint32_t kind;
        HModel source;
        float duration;
    } cases[] = {{3, nullptr, 1.0f},
                 {3, posed, 0.0f},
                 {3, posed, -1.0f},
                 {3, missing, 1.0f},
                 {0, posed, 1.0f}};
    for (const auto& c : cases) {
        EXPECT_EQ(AvStreakCreate(c.kind, c.source, c.duration, 0), nullptr) << c.duration;
        EXPECT_EQ(AvStreakGetCount(), 0u);
    }
    // The list owns a streak made with flag 1 alone; without it a handle holds it too.
    EXPECT_EQ(AvStreakCreate(3, posed, 1.0f, 1), nullptr);
    HStreak h = AvStreakCreate(3, posed, 1.0f, 0);
    EXPECT_NE(h, nullptr);
    EXPECT_EQ(AvStreakGetCount(), 2u);
    HandleClose(h);
    EXPECT_EQ(AvStreakGetCount(), 2u);
}

TEST_F(AvStreakTest, SegmentsEndAtTheSamplesAndFollowTheCurveBetween) {
    HModel m = Source({0, 0, 0});
    Vector3 c0, t0;
    ASSERT_NO_FATAL_FAILURE(Points(m, &c0, &t0));
    // Kind 1: 128 segments over 1.28 s, 100 a second.
    AvStreakCreate(1, m, 1.28f, 1);
    CAvStreak* s = AvStreakGet(0);
    ASSERT_NE(s, nullptr);
    // 0.01 s: one segment, ending exactly at the sampled points.
    EXPECT_EQ(Collect(0.01f), 1u);
    ASSERT_EQ(s->emitted, 1u);
    EXPECT_EQ(s->vertices[2].position.x, c0.x);
    EXPECT_EQ(s->vertices[5].position.y, t0.y);
    EXPECT_EQ(AlphaOf(s->vertices[2]), 32u);

    // The source moves 30 along x; 0.03 s later three segments follow.
    Pose(m, {30, 0, 0});
    Vector3 b, tip;
    ASSERT_NO_FATAL_FAILURE(Points(m, &b, &tip));
    EXPECT_EQ(Collect(0.03f), 1u);
    ASSERT_EQ(s->emitted, 4u);
    // Segment 1 (t = 1/3): B (0.5t + 0.75t^2 - 0.25t^3) + C (1 - 1.5t^2 + 0.5t^3)
    // + P (-0.5t + 0.75t^2 - 0.25t^3), with P = C = the first sample.
    const double t = 1.0 / 3.0;
    const double wb = 0.5 * t + 0.75 * t * t - 0.25 * t * t * t;
    const double wc = 1 - 1.5 * t * t + 0.5 * t * t * t;
    const double wp = -0.5 * t + 0.75 * t * t - 0.25 * t * t * t;
    EXPECT_NEAR(s->vertices[6 + 2].position.x, b.x * wb + c0.x * (wc + wp), 1e-4);
    // Its start is the previous segment's end.
    EXPECT_EQ(s->vertices[6 + 1].position.x, s->vertices[2].position.x);
    // The last of the three ends at the new samples; u runs 0.1 a segment.
    EXPECT_EQ(s->vertices[18 + 2].position.x, b.x);
    EXPECT_NEAR(s->vertices[18 + 0].u, 0.3f, 1e-6f);
    EXPECT_NEAR(s->vertices[18 + 5].u, 0.4f, 1e-6f);
}

TEST_F(AvStreakTest, KindNineFadesInWholeStepsAndCarriesTheRest) {
    // Kind 9: alpha 200 over 1.5 s, 133.33 steps a second. All 128 segments
    // come at once (a very short duration), then the frames only fade.
    const struct {
        float frameRate;
        uint32_t checkFrames;
    } cases[] = {{60.0f, 89}, {1000.0f, 1499}};
    for (const auto& c : cases) {
        HModel m = Source({0, 0, 0});
        AvStreakCreate(9, m, 0.001f, 1);
        CAvStreak* s = AvStreakGet(0);
        ASSERT_NE(s, nullptr);
        const float dt = 1.0f / c.frameRate;
        Collect(dt);
        ASSERT_EQ(s->emitted, 128u);
        for (uint32_t k = 1; k <= c.checkFrames; ++k) {
            ASSERT_EQ(Collect(dt), 1u) << k;
            // k frames of 200 / 1.5 / rate steps, whole ones taken so far.
            const uint32_t faded = uint32_t(std::floor(k * 200.0 / 1.5 / c.frameRate + 1e-6));
            EXPECT_EQ(AlphaOf(s->vertices[2]), 200u - faded) << c.frameRate << " " << k;
        }
        // At 1.5 s every step is gone and the streak ends, at any frame rate.
        Collect(dt);
        EXPECT_EQ(AvStreakGetCount(), 0u) << c.frameRate;
    }
}

}  // namespace
