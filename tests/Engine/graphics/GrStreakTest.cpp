#include "Engine/graphics/GrStreak.h"

#include <cmath>

#include "GrTestUtil.h"

namespace {

const float kStill[3] = {0, 0, 0};

class GrStreakTest : public GrTest {
protected:
    void TearDown() override {
        if (m_streak) HandleClose(m_streak);
        GrTest::TearDown();
    }
    int32_t Trail(uint32_t flags, float duration = 0.5f, float interval = 0.05f) {
        if (!m_streak) m_streak = GrStreakCreate(0);
        return GrStreakAddTrail(m_streak, flags, duration, interval, 1.0f);
    }
    // Edge A at (x, 0, 0), edge B at (x, 1, 0).
    void Update(int32_t trail, float seconds, float x) {
        const float a[3] = {x, 0, 0}, b[3] = {x, 1, 0};
        ASSERT_TRUE(GrStreakUpdateTrail(m_streak, static_cast<uint32_t>(trail), seconds, a, kStill,
                                        b, kStill));
    }
    const GrStreakTrail& T(int32_t trail) {
        return *GrStreakResolve(m_streak)->trails[static_cast<uint32_t>(trail)];
    }
    HGrStreak m_streak = nullptr;
};

TEST_F(GrStreakTest, RingOfThirteenPointsForHalfASecondAtTwentyPerSecond) {
    // ceil(0.5 / 0.05) + 3 = 13 slots. A float32 replay of the update in
    // Python settles at 12 points for steady updates of 0.01 to 0.07 s (ten
    // samples, the faded tail and the live head); float64 arithmetic reaches
    // the 13th slot, which the ring still holds.
    int32_t t = Trail(0);
    EXPECT_EQ(T(t).capacity, 13u);
    for (int k = 0; k < 40; ++k) Update(t, 0.05f, static_cast<float>(k));
    EXPECT_EQ(T(t).count, 12u);
    EXPECT_EQ(GrStreakResolve(m_streak)->pointTotal, 12u);
    EXPECT_EQ(GrStreakResolve(m_streak)->GetVertexCount(), 24u);
    EXPECT_EQ(GrStreakResolve(m_streak)->GetIndexCount(), 66u);
    // The newest is the live head at the last edge positions, alpha 1.
    const GrStreakPoint& head = T(t).At(11);
    EXPECT_EQ(head.edgeA.x, 39.0f);
    EXPECT_EQ(head.alpha, 1.0f);
}

TEST_F(GrStreakTest, ShortUpdatesMoveTheLiveHeadOnly) {
    int32_t t = Trail(0);
    Update(t, 0.01f, 0);  // first update: nothing sampled, only the head
    EXPECT_EQ(T(t).count, 1u);
    Update(t, 0.01f, 1);  // the old head stays as an ordinary point
    EXPECT_EQ(T(t).count, 2u);
    EXPECT_EQ(T(t).At(0).edgeA.x, 0.0f);
    EXPECT_NEAR(T(t).At(0).alpha, 1 - 0.01f / 0.5f, 1e-6f);
    Update(t, 0.01f, 2);  // still below the interval: the head moves
    EXPECT_EQ(T(t).count, 2u);
    EXPECT_EQ(T(t).At(1).edgeA.x, 2.0f);
}

TEST_F(GrStreakTest, ALongUpdateSamplesOnlyTheLastDuration) {
    // 2 s on a 0.5 s trail: the timer is cut back by round(1.5 / 0.05) = 30
    // intervals to about 0.5 s; a float32 replay in Python takes 9 samples
    // from it (the last one falls just short), plus the live head: 10, not 41.
    int32_t t = Trail(0);
    Update(t, 2.0f, 0);
    EXPECT_EQ(T(t).count, 10u);
}

TEST_F(GrStreakTest, DistanceSamplingIgnoresTimeWhileStill) {
    int32_t t = Trail(GR_STREAK_BY_DISTANCE);
    Update(t, 0.01f, 0);
    Update(t, 0.01f, 0);
    for (int k = 0; k < 20; ++k) Update(t, 1.0f, 0);
    EXPECT_EQ(T(t).count, 2u);
    EXPECT_EQ(T(t).At(0).alpha, 1.0f);  // no distance: no fade
    // Moving 0.2 along x samples every 0.05 of distance: 4 points.
    Update(t, 0.01f, 0.2f);
    EXPECT_EQ(T(t).count, 2u + 4u);
}

TEST_F(GrStreakTest, OutputColoursTextureAndIndices) {
    int32_t faded = Trail(0), opaque = Trail(GR_STREAK_OPAQUE);
    const uint32_t color = 0x80102030u;
    ASSERT_TRUE(GrStreakSetTrailColor(m_streak, static_cast<uint32_t>(faded), &color));
    ASSERT_TRUE(GrStreakSetTrailColor(m_streak, static_cast<uint32_t>(opaque), &color));
    EXPECT_FALSE(GrStreakSetTrailColor(m_streak, 2, &color));
    Update(faded, 0.01f, 0);
    Update(faded, 0.25f, 1);   // the first point fades by 0.25 / 0.5 to 0.5
    Update(opaque, 0.01f, 0);  // a single point
    GrStreak* s = GrStreakResolve(m_streak);
    uint32_t nv = s->GetVertexCount(), ni = s->GetIndexCount();
    uint32_t n = T(faded).count;
    ASSERT_EQ(nv, 2 * (n + 1));
    ASSERT_EQ(ni, 6 * (n - 1));  // the opaque trail's one point draws no triangle
    struct V {
        float x, y, z;
        uint32_t color;
        float u, v;
    };
    std::vector<V> out(nv);
    std::vector<uint16_t> idx(ni);
    uint32_t pre = 1;
    s->OutputVertices(nv, out.data(), 265, ni, idx.data(), nullptr, nullptr, &pre, 0);
    EXPECT_EQ(pre, 0u);
    // Oldest point: alpha floor(0x80 x 0.5) = 0x40.
    EXPECT_EQ(out[0].color, 0x40102030u);
    // The live head: alpha 0x80, u = 1 (running texture).
    EXPECT_EQ(out[2 * n - 2].color, 0x80102030u);
    EXPECT_NEAR(out[2 * n - 2].u, 1.0f, 1e-6f);
    EXPECT_EQ(out[2 * n - 1].v, 1.0f);
    // The opaque trail: alpha 255 whatever the colour's own.
    EXPECT_EQ(out[2 * n].color, 0xFF102030u);
    const uint16_t first[6] = {0, 2, 3, 0, 3, 1};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(idx[k], first[k]);

    GrStreakUpdateBounds(m_streak);
    EXPECT_GT(s->Bounds().radius, 0.0f);
}

TEST_F(GrStreakTest, RefusesBadTrailsAndIndices) {
    EXPECT_EQ(Trail(0, 0, 0.05f), -1);
    EXPECT_EQ(Trail(0, 0.5f, 0), -1);
    EXPECT_EQ(Trail(0, NAN, 0.05f), -1);
    EXPECT_EQ(Trail(0, 1e9f, 1e-9f), -1);  // a ring no draw could index
    EXPECT_EQ(GrStreakResolve(m_streak)->trails.Count(), 0u);
    const float p[3] = {0, 0, 0};
    EXPECT_FALSE(GrStreakUpdateTrail(m_streak, 0, 0.1f, p, p, p, p));
    // No trails: the bounds are cleared.
    GrStreakUpdateBounds(m_streak);
    EXPECT_EQ(GrStreakResolve(m_streak)->Bounds().radius, 0.0f);
}

}  // namespace
