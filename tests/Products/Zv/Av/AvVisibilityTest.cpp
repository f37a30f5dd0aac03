// Which views count as visible at the draw collection: over a map the
// partition's cells that the map's visibility leaves in sight, without a map
// the camera's range; and what the collection restores after the character
// views.
#include <gtest/gtest.h>

#include "Base/rtl/Prop.h"
#include "Engine/Agent/Agent.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapQuery.h"
#include "Engine/Map/MapVis.h"
#include "Engine/graphics/GrTrans.h"
#include "Products/Zv/Av/AvApi.h"

namespace {

class CStillView : public CAvAgent {
public:
    CStillView(uint32_t agent, uint32_t type) : CAvAgent(agent, type) {
        extents[1][0] = 50.0f;
        extents[1][1] = 200.0f;
    }
    uint32_t Collect(uint32_t notVisible, float, Array<HGrModel>*) override {
        lastNotVisible = notVisible;
        // A character view that draws its shadow moves the camera.
        if (typeCode == AV_TYPE_CHAR) {
            const Vector3 offset{10.0f, 20.0f, 30.0f};
            GrTransTranslate(GR_STACK_VIEW, &offset);
            GrTransScale(GR_STACK_PROJECTION, 3.0f);
        }
        return 0;
    }
    uint32_t lastNotVisible = 9;
};

CStillView* pAddStillView(uint32_t id, float x, float y, uint32_t type = AV_TYPE_ITEM) {
    AgAgentInfo info{};
    info.id = id;
    info.kind = AG_KIND_CHARACTER;
    info.position = {x, y, 0, 0};
    info.direction = {1.0f, 0.0f};
    EXPECT_EQ(AgWorldAddAgent(&info), 1u);
    auto* v = new CStillView(id, type);
    AvManagerRegister(v);
    return v;
}

void pAvVisibilityCollect() {
    Array<HGrModel> list;
    uint32_t first = 0, count = 0;
    AvCollect(&list, &first, 0.016f, &count);
}

class AvVisibilityTest : public testing::Test {
protected:
    void SetUp() override {
        m_context = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_context);
        AgWorldShutdown();
    }
    void TearDown() override {
        AvShutdown();
        AgWorldShutdown();
        if (MapGetCurrent()) MapUnload();
        MapVisShutdown();
        PropSetCurrent(nullptr);
        PropDestroy(m_context);
    }
    // Starts the presentation with the camera at the point, looking along +x.
    void Start(float x, float y) {
        AvInit();
        const Vector3 eye{x, y, -100.0f}, at{x + 1.0f, y, -100.0f};
        AvSetCamera(&eye, &at);
    }
    PropContext* m_context = nullptr;
};

TEST_F(AvVisibilityTest, WithoutAMapTheCameraRangeDecides) {
    Start(0.0f, 0.0f);
    CStillView* near = pAddStillView(1, 4900.0f, 0.0f);
    CStillView* far = pAddStillView(2, 5200.0f, 0.0f);
    pAvVisibilityCollect();
    EXPECT_EQ(AvManagerIsVisible(near), 1u);
    EXPECT_EQ(near->lastNotVisible, 0u);
    EXPECT_EQ(AvManagerIsVisible(far), 0u);
    EXPECT_EQ(far->lastNotVisible, 1u);
}

TEST_F(AvVisibilityTest, OverAMapTheSeenCellsDecide) {
    ASSERT_EQ(MapLoad(u"(null)", 0, nullptr, 0), 1u);
    MapRect rect{};
    MapGetRect(&rect);
    // The camera at the map's left edge; views along +x.
    const float cx = rect.minX + 10.0f, cy = (rect.minY + rect.maxY) * 0.5f;
    ASSERT_GT(rect.maxX - cx, 5000.0f) << "the map is too small for the cases";
    Start(cx, cy);
    CStillView* a = pAddStillView(1, cx + 100.0f, cy);
    CStillView* b = pAddStillView(2, cx + 4990.0f, cy);
    // Nothing seen yet (the map's visibility starts empty): no view is
    // visible, even next to the camera.
    pAvVisibilityCollect();
    EXPECT_EQ(AvManagerIsVisible(a), 0u);
    EXPECT_EQ(a->lastNotVisible, 1u);
    EXPECT_EQ(AvManagerIsVisible(b), 0u);
    // Everything seen: the views of the cells around the camera are.
    MapVisSetAllVisible();
    pAvVisibilityCollect();
    EXPECT_EQ(AvManagerIsVisible(a), 1u);
    EXPECT_EQ(a->lastNotVisible, 0u);
    EXPECT_EQ(AvManagerIsVisible(b), 1u);
    // A view that walks off the map leaves the partition with the next update.
    AgPosition p{rect.maxX + 500.0f, cy, 0, 0};
    AgVector2 still{0.0f, 0.0f}, facing{1.0f, 0.0f};
    ASSERT_EQ(AgAgentSetMotion(1, &p, &still, &facing), 1u);
    AvFrame(0.01f);
    pAvVisibilityCollect();
    EXPECT_EQ(AvManagerIsVisible(a), 0u);
    EXPECT_EQ(AvManagerIsVisible(b), 1u);
    // A rectangle query finds views by their cells and leaves the frame's
    // visibility alone.
    Array<uint32_t> found;
    const GeomRectF area{cx + 4900.0f, cy - 100.0f, cx + 5100.0f, cy + 100.0f};
    AvFindAgentsInRect(&area, AV_TYPE_ITEM, &found);
    ASSERT_EQ(found.Count(), 1u);
    EXPECT_EQ(found[0], 2u);
    EXPECT_EQ(AvManagerIsVisible(b), 1u);
    // The picking ray from the camera along +x meets view 2.
    const Vector3 origin{cx, cy, -100.0f}, along{1.0f, 0.0f, 0.0f};
    EXPECT_EQ(AvManagerPickRay(AV_TYPE_ITEM, &origin, &along, 5000.0f), b);
}

TEST_F(AvVisibilityTest, TheCameraIsRestoredAfterTheCharacterViews) {
    Start(0.0f, 0.0f);
    pAddStillView(1, 100.0f, 0.0f, AV_TYPE_CHAR);
    const GrTransform view = *GrTransGetTop(GR_STACK_VIEW);
    const GrTransform projection = *GrTransGetTop(GR_STACK_PROJECTION);
    const uint32_t depths[2] = {GrTransGetDepth(GR_STACK_VIEW),
                                GrTransGetDepth(GR_STACK_PROJECTION)};
    pAvVisibilityCollect();
    EXPECT_EQ(GrTransGetDepth(GR_STACK_VIEW), depths[0]);
    EXPECT_EQ(GrTransGetDepth(GR_STACK_PROJECTION), depths[1]);
    const GrTransform* v = GrTransGetTop(GR_STACK_VIEW);
    const GrTransform* p = GrTransGetTop(GR_STACK_PROJECTION);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(v->rows[r][c], view.rows[r][c]) << r << c;
            EXPECT_EQ(p->rows[r][c], projection.rows[r][c]) << r << c;
        }
}

}  // namespace
