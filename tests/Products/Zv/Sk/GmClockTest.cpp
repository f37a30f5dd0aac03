// The recharge clock's wedge over the recording back end's engine.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/graphics/GrTestUtil.h"
#include "Products/Zv/Sk/GmClock.h"

namespace {

class GmClockTest : public GrTest {};

std::vector<GmClockVertex> pVertices(const GmClock* c) {
    GrGeometryBase* g = GrDynasetResolve(c->geometry);
    const uint32_t n = g->GetVertexCount();
    std::vector<GmClockVertex> v(n);
    uint32_t posed = 0;
    if (n) g->OutputVertices(n, v.data(), 265, 0, nullptr, nullptr, nullptr, &posed, 0);
    return v;
}

struct P {
    float x, y;
};

// Triangles {centre, from, to} as (x, y) pairs, each from the rectangle
// {0, 0, 10, 20}: centre (5, 10); corners lie at the sweep rows' limits.
void pExpectTriangles(const std::vector<GmClockVertex>& v, const std::vector<P>& points) {
    ASSERT_EQ(v.size(), points.size());
    for (size_t i = 0; i < v.size(); ++i) {
        EXPECT_NEAR(v[i].x, points[i].x, 1e-4) << "vertex " << i;
        EXPECT_NEAR(v[i].y, points[i].y, 1e-4) << "vertex " << i;
        EXPECT_EQ(v[i].z, 0.0f);
        EXPECT_EQ(v[i].color, 0xFFFFFFFFu);
        EXPECT_EQ(v[i].u, 0.5f);
        EXPECT_EQ(v[i].v, 0.5f);
    }
}

TEST_F(GmClockTest, WedgeCoversWhatIsLeftClockwiseFromTwelve) {
    GmClock* c = GmClockCreate(8.0f);
    const float rect[4] = {0, 0, 10, 20};
    HGrModel m = GmClockCreateModel(c, rect);
    ASSERT_NE(m, nullptr);
    // Elapsed 0: a = 0, tan 0 = 0, the first point is (cx + hh*0, y1) = (5, 20);
    // then the row ends: (cx+hh, y1) = (15, 20), (x1, cy - hw) = (10, 5),
    // (cx - hh, y0) = (-5, 0), (x0, cy + hw) = (0, 15), and (5, 20) again.
    pExpectTriangles(pVertices(c), {{5, 10},
                                    {5, 20},
                                    {15, 20},
                                    {5, 10},
                                    {15, 20},
                                    {10, 5},
                                    {5, 10},
                                    {10, 5},
                                    {-5, 0},
                                    {5, 10},
                                    {-5, 0},
                                    {0, 15},
                                    {5, 10},
                                    {0, 15},
                                    {5, 20}});
    // Half the time: a = pi, tan = 0 on edge 1: (5, 0); rows 3 and 4 remain.
    GmClockSetTime(c, 4.0f, 8.0f);
    pExpectTriangles(
        pVertices(c),
        {{5, 10}, {5, 0}, {-5, 0}, {5, 10}, {-5, 0}, {0, 15}, {5, 10}, {0, 15}, {5, 20}});
    HandleClose(m);
    GmClockDestroy(c);
}

TEST_F(GmClockTest, AdvanceClampsAndKeepsTheLastWedge) {
    GmClock* c = GmClockCreate(2.0f);
    const float rect[4] = {0, 0, 10, 10};
    HGrModel m = GmClockCreateModel(c, rect);
    EXPECT_TRUE(GmClockAdvance(c, 1.0f));
    const size_t half = pVertices(c).size();
    EXPECT_EQ(half, 9u);
    EXPECT_FALSE(GmClockAdvance(c, 5.0f));
    EXPECT_EQ(c->elapsed, 2.0f);
    EXPECT_EQ(pVertices(c).size(), half);  // a full turn leaves the geometry as it was
    HandleClose(m);
    GmClockDestroy(c);
}

TEST_F(GmClockTest, ZeroDurationShowsTheFullClock) {
    GmClock* c = GmClockCreate(0.0f);
    const float rect[4] = {0, 0, 4, 4};
    HGrModel m = GmClockCreateModel(c, rect);
    GmClockSetTime(c, 0.0f, 0.0f);
    EXPECT_EQ(pVertices(c).size(), 15u);
    EXPECT_FALSE(GmClockAdvance(c, 0.5f));
    HandleClose(m);
    GmClockDestroy(c);
}

TEST_F(GmClockTest, SharedMaterialLivesWhileAnyClockDoes) {
    EXPECT_EQ(GmClockSharedMaterial(), nullptr);
    GmClock* a = GmClockCreate(1.0f);
    HGrMaterial first = GmClockSharedMaterial();
    ASSERT_NE(first, nullptr);
    GmClock* b = GmClockCreate(1.0f);
    EXPECT_EQ(GmClockSharedMaterial(), first);
    GmClockDestroy(a);
    EXPECT_EQ(GmClockSharedMaterial(), first);
    EXPECT_EQ(GmClockLiveCount(), 1u);
    GmClockDestroy(b);
    EXPECT_EQ(GmClockSharedMaterial(), nullptr);
    GmClock* c = GmClockCreate(1.0f);
    EXPECT_NE(GmClockSharedMaterial(), nullptr);
    GmClockDestroy(c);
}

TEST_F(GmClockTest, ElapsedPastTheDurationIsAProgrammingError) {
    GmClock* c = GmClockCreate(1.0f);
    EXPECT_DEATH(GmClockSetTime(c, 2.0f, 1.0f), "");
    GmClockDestroy(c);
}

}  // namespace
