// Footprints: the 3-unit spacing, the cell of a foot, the 512-vertex ring of
// a cell, the cuts along the 96-unit ground cells and the eviction of the
// oldest of 256 cells; drawn cells around the camera. Flat ground (no map:
// altitude 0) on the recording back end's device.
#include <gtest/gtest.h>

#include "AvCharTestFixture.h"
#include "Engine/graphics/GrBackEnd.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrPerf.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/RecBackEnd.h"
#include "Products/Zv/Av/AvFootprint.h"
#include "Products/Zv/Av/AvSeq.h"

namespace {

using namespace avchar_test;

class AvFootprintTest : public AvCharModelTest {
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
        const MapRect rect{-20000.0f, -20000.0f, 1000000.0f, 20000.0f};
        AvFootprintInit(&rect);
    }
    void TearDown() override {
        AvFootprintShutdown();
        AvCharModelTest::TearDown();
        GrTex2dShutdown();
        GrTexShutdown();
        if (m_device) HandleClose(m_device);
        GrTransShutdown();
        GrDevShutdown();
        GrPerfShutdown();
        GrIdShutdown();
        GrSetBackEnds(nullptr);
    }
    static uint32_t Add(float x, float y, uint32_t kind = 2, float dx = 1.0f, float dy = 0.0f) {
        const MapPoint p{x, y, 0};
        const Vector3 foot{x, y, 0.0f};
        const Vector2 d{dx, dy};
        return AvFootprintAdd(&p, &foot, &d, 1.0f, kind);
    }
    HGrDevice m_device = nullptr;
};

TEST_F(AvFootprintTest, SpacingAndCells) {
    // 2.9 apart: one footprint; 3.0 apart: two.
    EXPECT_EQ(Add(48.0f, 48.0f), 1u);
    EXPECT_EQ(Add(50.9f, 48.0f), 0u);
    EXPECT_EQ(AvFootprintGetCellPrints(0, 0), 1u);
    EXPECT_EQ(Add(51.0f, 48.0f), 1u);
    EXPECT_EQ(AvFootprintGetCellPrints(0, 0), 2u);
    // Inside one ground cell a footprint is one quad: four vertices.
    EXPECT_EQ(AvFootprintGetCellVertices(0, 0), 8u);
    // A foot at x = 3071.9 belongs to cell 0, one at -0.1 to cell -1 (their
    // quads cross the cell line; the foot decides).
    EXPECT_EQ(Add(3071.9f, 1500.0f, 2, 0.0f, 1.0f), 1u);
    EXPECT_EQ(AvFootprintGetCellPrints(0, 0), 3u);
    EXPECT_EQ(Add(-0.1f, 1500.0f, 2, 0.0f, 1.0f), 1u);
    EXPECT_EQ(AvFootprintGetCellPrints(-1, 0), 1u);
    // Upper planes and feet too near the map's edge take none.
    const MapPoint upper{600.0f, 600.0f, 1};
    const Vector3 foot{600.0f, 600.0f, 0.0f};
    const Vector2 d{1.0f, 0.0f};
    EXPECT_EQ(AvFootprintAdd(&upper, &foot, &d, 1.0f, 0), 0u);
    EXPECT_EQ(Add(-19995.0f, 0.0f), 0u);  // 5 < 7 inside the edge
}

TEST_F(AvFootprintTest, CutAlongGroundCells) {
    // A foot at (96, 200) walking along +y: the quad spans x 92.5 to 99.5,
    // y 193 to 207. The line x = 96 splits it into two rectangles; no line
    // y = 96 j crosses it; the diagonal y - x = 96 misses the left one (y - x
    // from 97) and crosses the right one from (97, 193) to (99.5, 195.5):
    // a triangle and a pentagon. 4 + 3 + 5 = 12 vertices.
    ASSERT_EQ(Add(96.0f, 200.0f, 2, 0.0f, 1.0f), 1u);
    EXPECT_EQ(AvFootprintGetCellVertices(0, 0), 12u);
}

TEST_F(AvFootprintTest, TheRingDropsTheOldestFootprint) {
    // 128 quads of four vertices fill the cell's 512 vertices, each in the
    // middle of its own ground cell (never cut).
    for (uint32_t i = 0; i < 128; ++i)
        ASSERT_EQ(Add(48.0f + 96.0f * float(i % 32), 48.0f + 96.0f * float(i / 32)), 1u) << i;
    EXPECT_EQ(AvFootprintGetCellVertices(0, 0), 512u);
    EXPECT_EQ(AvFootprintGetCellPrints(0, 0), 128u);
    // The 513th vertex: the oldest footprint goes; its slots 0-3 are reused.
    ASSERT_EQ(Add(48.0f, 48.0f + 96.0f * 8.0f), 1u);
    EXPECT_EQ(AvFootprintGetCellVertices(0, 0), 512u);
    EXPECT_EQ(AvFootprintGetCellPrints(0, 0), 128u);
    Array<uint32_t> slots;
    AvFootprintGetCellSlots(0, 0, &slots);
    ASSERT_EQ(slots.Count(), 128u);
    EXPECT_EQ(slots[0], 4u);    // the second footprint is now the oldest
    EXPECT_EQ(slots[127], 0u);  // the new one took the first slots
}

TEST_F(AvFootprintTest, OldestOf256CellsGoesAndCellsNearTheCameraDraw) {
    for (int32_t i = 0; i <= 256; ++i) ASSERT_EQ(Add(48.0f + 3072.0f * float(i), 48.0f), 1u);
    EXPECT_EQ(AvFootprintGetCellCount(), 256u);
    EXPECT_EQ(AvFootprintGetCellPrints(0, 0), 0u);  // the first cell went
    EXPECT_EQ(AvFootprintGetCellPrints(256, 0), 1u);
    // The camera above cell 10: cells 9, 10 and 11 are drawn.
    const Vector3 eye{3072.0f * 10.5f, 100.0f, -500.0f}, at{3072.0f * 10.5f, 101.0f, 0.0f};
    AvSetCamera(&eye, &at);
    Array<HGrModel> list;
    AvFootprintGatherModels(&list);
    EXPECT_EQ(list.Count(), 3u);
    for (HGrModel h : list) HandleClose(h);
    const Vector3 home{0.0f, 0.0f, -100.0f}, ahead{1.0f, 0.0f, -100.0f};
    AvSetCamera(&home, &ahead);
}

}  // namespace
