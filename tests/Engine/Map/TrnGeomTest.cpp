// Chunk geometry: sample normals, the shared level-of-detail vertices, the
// full-detail vertices and the index lists of chunk boxes.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "Base/rtl/Mem.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnGeom.h"
#include "Engine/Map/TrnLod.h"
#include "Engine/Map/TrnTable.h"

namespace {

// Both the fixture and the expected values call this, so each test recomputes what it checks. The
// modulo term makes the surface uneven. Subtracting after the conversion to float lets results go
// negative instead of wrapping: Height(0, 1) is -2.
float Height(uint32_t x, uint32_t y) { return float(3 * x) - float(2 * y) + float((x * y) % 7); }

// gtest builds a new fixture for each test, so a test may overwrite heights without affecting the
// others.
struct GeomBuildFixture : testing::Test {
    Terrain* t = nullptr;
    void SetUp() override {
        // 2 x 2 chunks over (1000, 2000)-(1000 + 6144, 2000 + 6144).
        const float rect[4] = {1000, 2000, 7144, 8144};
        t = TrnConstruct(rect, 0, 64, 64);
        // Both bounds are inclusive because 64 cells a side have 65 samples.
        for (uint32_t y = 0; y <= 64; ++y)
            for (uint32_t x = 0; x <= 64; ++x) *t->map.heights.Cell(x, y) = Height(x, y);
    }
    void TearDown() override { TrnDestroy(t); }
    // n counts floats, not bytes; copying avoids reading floats through a byte pointer.
    static void Floats(const uint8_t* p, float* out, uint32_t n) { std::memcpy(out, p, 4 * n); }
};

}  // namespace

TEST_F(GeomBuildFixture, SampleNormalsUseTheSampleAtTheEdge) {
    // Inside: ((hE - hW) / 96, (hN - hS) / 96, -2).
    Vector3 n = TrnGeoSampleNormal(t, 10, 20);
    EXPECT_FLOAT_EQ(n.x, (Height(11, 20) - Height(9, 20)) / 96.0f);
    // Rows grow southwards, so north is y - 1: (-7 - -12) / 96 = 5 / 96.
    EXPECT_FLOAT_EQ(n.y, (Height(10, 19) - Height(10, 21)) / 96.0f);
    EXPECT_EQ(n.z, -2.0f);
    // At the corner (0, 0) west and north are the sample itself.
    n = TrnGeoSampleNormal(t, 0, 0);
    // Only one cell is spanned here, yet the divisor stays 96: (3 - 0) / 96.
    EXPECT_FLOAT_EQ(n.x, (Height(1, 0) - Height(0, 0)) / 96.0f);
    EXPECT_FLOAT_EQ(n.y, (Height(0, 0) - Height(0, 1)) / 96.0f);
    // A flat border gives (0, 0, -2).
    for (uint32_t y = 0; y <= 64; ++y)
        for (uint32_t x = 0; x <= 64; ++x) *t->map.heights.Cell(x, y) = 5.0f;
    // The opposite corner: east and south would be sample 65, past the last one.
    n = TrnGeoSampleNormal(t, 64, 64);
    EXPECT_EQ(n.x, 0.0f);
    EXPECT_EQ(n.y, 0.0f);
    EXPECT_EQ(n.z, -2.0f);
}

TEST_F(GeomBuildFixture, LodVerticesSitInTheirIdsSlots) {
    TrnGeoBuildLodVertices(&t->update, t, 1, 0);
    const TrnTable& tab = TrnTableGet();
    ASSERT_EQ(t->update.lodVertices.Count(), 1089u * 32u);
    // Ids need not follow row order, so each id's grid position comes from the table.
    for (uint32_t id : {0u, 1u, 4u, 500u, 1088u}) {
        const uint32_t i = tab.vertexGridPos[id][0], j = tab.vertexGridPos[id][1];
        float v[8];
        Floats(t->update.lodVertices.Data() + 32 * id, v, 8);
        // Chunk column 1 starts at sample 32, hence 32 + i; y below is measured down from the
        // rectangle's top edge, 8144.
        EXPECT_EQ(v[0], 1000.0f + 96.0f * float(32 + i)) << id;
        EXPECT_EQ(v[1], 8144.0f - 96.0f * float(j)) << id;
        EXPECT_EQ(v[2], Height(32 + i, j)) << id;
        EXPECT_EQ(v[5], -2.0f);
        // Texture coordinates are inset by 1/2048 at both ends: i = 0 gives 1/2048 and i = 32
        // gives 2047/2048.
        EXPECT_FLOAT_EQ(v[6], 1.0f / 2048 + (1.0f - 2.0f / 2048) * float(i) / 32.0f) << id;
        EXPECT_FLOAT_EQ(v[7], 1.0f / 2048 + (1.0f - 2.0f / 2048) * float(j) / 32.0f) << id;
    }
    // The same chunk again does nothing: a mark survives.
    t->update.lodVertices[0] = 0xAB;
    TrnGeoBuildLodVertices(&t->update, t, 1, 0);
    EXPECT_EQ(t->update.lodVertices[0], 0xAB);
    // Another chunk must overwrite the buffer. Slot 0 starts with an x position that is a small
    // whole number, whose lowest float byte is 0, so the mark cannot reappear by chance.
    TrnGeoBuildLodVertices(&t->update, t, 0, 1);
    EXPECT_NE(t->update.lodVertices[0], 0xAB);
}

TEST_F(GeomBuildFixture, FullDetailHasFourVerticesACell) {
    uint8_t* block = TrnGeoBuildFullDetail(t, 1, 1);
    // Cell (3, 5) of chunk (1, 1): vertex 3 is sample (32 + 4, 32 + 6).
    float v[14];
    // Cells are stored row by row, four vertices of 14 floats (56 bytes) each: cell 32 * 5 + 3 =
    // 163, vertex 4 * 163 + 3 = 655.
    Floats(block + 56 * (4 * (32 * 5 + 3) + 3), v, 14);
    EXPECT_EQ(v[0], 1000.0f + 96.0f * 36.0f);
    EXPECT_EQ(v[1], 8144.0f - 96.0f * 38.0f);
    EXPECT_EQ(v[2], Height(36, 38));
    EXPECT_FLOAT_EQ(v[3], (Height(37, 38) - Height(35, 38)) / 96.0f);
    for (uint32_t k = 6; k < 12; ++k) EXPECT_EQ(v[k], 0.0f);
    // Unlike the shared vertices, these coordinates have no inset.
    EXPECT_FLOAT_EQ(v[12], 4.0f / 32.0f);
    EXPECT_FLOAT_EQ(v[13], 6.0f / 32.0f);
    // The caller owns the returned block.
    MemFree(block);
}

TEST_F(GeomBuildFixture, IndexListsOfCoarseAndFullBoxes) {
    TrnChunk* c = TrnChunkSetGet(&t->chunks, 0, 0);
    const TrnTable& tab = TrnTableGet();
    // Root only, local nodes 0 and 1: the two halves {(0,0), (32,0), (0,32)}
    // and {(32,32), (0,32), (32,0)}.
    TrnChunkBoxReset(&c->lodState, c->lodState.pool);
    uint8_t* bits = c->lodState.bits + kTrnSplitBytes;
    std::memset(bits, 0, kTrnNodeBitBytes);
    // The shift uses k alone, which selects bit offset + k only while the block's offset is a
    // multiple of 8.
    for (uint32_t k = 0; k < 2; ++k) bits[(tab.blockTreeOffset[0] + k) / 8] |= uint8_t(1u << k);
    // The leaf list is derived from the node bits, so it has to be rebuilt after they change and
    // before the indices are built.
    TrnChunkBoxBuildLeafList(&c->lodState);
    c->stateFlags |= kTrnChunkIndicesWanted;
    TrnLodBuildIndices(c);
    const auto id = [&](uint32_t x, uint32_t y) { return tab.gridVertex[y * 33 + x]; };
    ASSERT_EQ(c->indexCount, 6u);
    const uint32_t want[6] = {id(0, 0), id(32, 0), id(0, 32), id(32, 32), id(0, 32), id(32, 0)};
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(c->newIndices[i], want[i]) << i;
    // Six indices but four distinct corners, since the halves share (0, 32) and (32, 0).
    EXPECT_EQ(c->vertexCount, 4u);
    EXPECT_FALSE(c->stateFlags & kTrnChunkIndicesWanted);
    // Every triangle: 2048 half cells covering each cell twice, all 1089 ids.
    c->newIndices.Free();
    TrnChunkBoxSetFull(&c->lodState);
    TrnChunkBoxBuildLeafList(&c->lodState);
    c->stateFlags |= kTrnChunkIndicesWanted;
    TrnLodBuildIndices(c);
    ASSERT_EQ(c->indexCount, 6144u);
    EXPECT_EQ(c->vertexCount, 1089u);
    std::multiset<uint32_t> cells;
    double area = 0;
    for (uint32_t i = 0; i < 6144; i += 3) {
        // Ids are turned back into grid positions so that the geometry is checked, whatever order
        // the triangles come in.
        const uint32_t* p[3] = {tab.vertexGridPos[c->newIndices[i]],
                                tab.vertexGridPos[c->newIndices[i + 1]],
                                tab.vertexGridPos[c->newIndices[i + 2]]};
        const int ax = int(p[1][0]) - int(p[0][0]), ay = int(p[1][1]) - int(p[0][1]);
        const int bx = int(p[2][0]) - int(p[0][0]), by = int(p[2][1]) - int(p[0][1]);
        // One winding for all (as the halves above), half a cell each.
        EXPECT_EQ(ax * by - ay * bx, 1) << i;
        area += 0.5 * (ax * by - ay * bx);
        // The smallest x and y of a half-cell triangle name its cell, even if that corner is not a
        // vertex: {(1,1), (0,1), (1,0)} gives cell (0, 0).
        const uint32_t minX = std::min({p[0][0], p[1][0], p[2][0]});
        const uint32_t minY = std::min({p[0][1], p[1][1], p[2][1]});
        cells.insert(minY * 32 + minX);
    }
    EXPECT_EQ(area, 1024.0);
    // The total area alone would miss an overlap that makes up for a gap; two triangles in each
    // cell rules that out.
    for (uint32_t cell = 0; cell < 1024; ++cell) EXPECT_EQ(cells.count(cell), 2u) << cell;
    // A full-detail chunk takes no list of its own.
    c->newIndices.Free();
    c->stateFlags |= kTrnChunkIndicesWanted | kTrnChunkFullDetail;
    TrnLodBuildIndices(c);
    // The count was 6144 before, so 4096 was set by this call even though no list was written.
    EXPECT_EQ(c->indexCount, 4096u);
    EXPECT_EQ(c->newIndices.Count(), 0u);
}
