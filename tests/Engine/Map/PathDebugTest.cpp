// The path map's debug view over hand-made ground planes: the walls counted
// by hand from the trapezoids' open sides and the edge pieces no neighbour
// shares, a 16-sided column per obstacle, the colour, and the toggle.
#include <gtest/gtest.h>

#include <vector>

#include "../graphics/GrTestUtil.h"
#include "Engine/Map/Path.h"
#include "Engine/Map/PathData.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrModel.h"

namespace {

class PathDebugTest : public GrTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        const float origin[2] = {0, 0};
        static const uint32_t guid[4] = {1, 2, 3, 4};
        m_ctx = PathCreate(guid, 1, origin);
        ASSERT_NE(m_ctx, nullptr);
    }
    void TearDown() override {
        PathDestroy(m_ctx);
        GrTest::TearDown();
    }
    // A ground plane of the trapezoids (kept by the test).
    void Ground(std::vector<Trapezoid>* t) {
        PathMap m{};
        m.trapezoidCount = uint32_t(t->size());
        m.trapezoids = t->data();
        m_ctx->data->maps.Append(m);
    }
    static Trapezoid Box(float left, float right, float top, float bottom) {
        Trapezoid t{};
        t.leftPortal = t.rightPortal = PATH_NO_PORTAL;
        t.topLeftX = t.bottomLeftX = left;
        t.topRightX = t.bottomRightX = right;
        t.topY = top;
        t.bottomY = bottom;
        return t;
    }
    // Quads of the debug model (six indices each).
    uint32_t Quads() const {
        Array<HHandle> list;
        PathDebugGetModels(m_ctx, &list);
        if (list.Count() != 1) return 0;
        uint32_t n = 0;
        for (const GrModelPart& p : GrModelResolve(list[0])->parts) n += p.geoset->indices.Count();
        EXPECT_EQ(n % 6, 0u);
        return n / 6;
    }
    PathContext* m_ctx = nullptr;
};

TEST_F(PathDebugTest, WallsOfOpenSidesAndUnsharedEdgesAndTheToggle) {
    // Without planes there is nothing to show.
    PathDebugShow(m_ctx, 1, 0xFFFF0000u);
    Array<HHandle> none;
    PathDebugGetModels(m_ctx, &none);
    EXPECT_EQ(none.Count(), 0u);

    // Two boxes stacked: the upper (x 0-100) sits on the lower (x 0-50), so
    // the upper's lower edge is open from 50 to 100 and the lower's upper
    // edge is shared. Upper: left, right, top, half its bottom; lower: left,
    // right, bottom: 7 walls. The lower's right side has a portal: 6.
    std::vector<Trapezoid> t = {Box(0, 100, 0, 100), Box(0, 50, 100, 200)};
    t[0].lower1 = &t[1];
    t[1].upper1 = &t[0];
    t[1].rightPortal = 3;
    Ground(&t);
    PathDebugToggle(m_ctx, 0x8000FF00u);
    EXPECT_EQ(Quads(), 6u);
    Array<HHandle> list;
    PathDebugGetModels(m_ctx, &list);
    ASSERT_EQ(list.Count(), 1u);
    const GrModelPart& part = GrModelResolve(list[0])->parts[0];
    const float* v = reinterpret_cast<const float*>(part.geoset->VertexData());
    // The first wall, the upper box's left side, from its top corner: 100
    // above and below the ground (altitude 0 without a map).
    EXPECT_FLOAT_EQ(v[0], 0.0f);
    EXPECT_FLOAT_EQ(v[2], 100.0f);
    EXPECT_FLOAT_EQ(v[5], -100.0f);
    PathDebugToggle(m_ctx, 0x8000FF00u);
    Array<HHandle> gone;
    PathDebugGetModels(m_ctx, &gone);
    EXPECT_EQ(gone.Count(), 0u) << "toggled twice: removed";
}

TEST_F(PathDebugTest, AnObstacleIsASixteenSidedColumn) {
    std::vector<Trapezoid> t = {Box(0, 100, 0, 100)};
    Ground(&t);
    m_ctx->data->obstacles.entries.Append(PathObstacleEntry{50, 50, 20});
    PathDebugShow(m_ctx, 1, 0xFFFFFFFFu);
    EXPECT_EQ(Quads(), 4u + 16u);
    // Shown again in another colour: the same model, recoloured.
    Array<HHandle> before, after;
    PathDebugGetModels(m_ctx, &before);
    PathDebugShow(m_ctx, 1, 0xFF0000FFu);
    PathDebugGetModels(m_ctx, &after);
    ASSERT_EQ(after.Count(), 1u);
    EXPECT_EQ(after[0], before[0]);
    PathDebugShow(m_ctx, 0, 0);
}

}  // namespace
