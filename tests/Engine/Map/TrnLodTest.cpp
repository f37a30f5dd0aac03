// Chunk level of detail: block roughness and the block choice by distance.
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnLod.h"
#include "Engine/Map/TrnTable.h"

namespace {

uint32_t Level(uint32_t b) {
    uint32_t level = 0;
    while (b != 0) {
        b = (b - 1) / 4;
        ++level;
    }
    return level;
}

struct LodFixture : testing::Test {
    Terrain* t = nullptr;
    TrnChunk* chunk = nullptr;
    Array<TrnChunkPos> list;
    void SetUp() override {
        const float rect[4] = {0, 0, 96 * 96, 96 * 96};
        t = TrnConstruct(rect, 0, 96, 96);
        for (uint32_t y = 0; y <= 96; ++y)
            for (uint32_t x = 0; x <= 96; ++x) *t->map.heights.Cell(x, y) = 0.0f;
        chunk = Chunk(1, 1);
    }
    TrnChunk* Chunk(uint32_t cx, uint32_t cy) {
        TrnChunk* c = TrnChunkSetGet(&t->chunks, cx, cy);
        TrnChunkSetPosition(c, cx, cy, t->rect);
        c->stateFlags = kTrnChunkLoaded;
        return c;
    }
    void TearDown() override { TrnDestroy(t); }
    // A camera straight above the chunk's centre at distance d from each corner.
    void Above(float d, float camera[3]) {
        camera[0] = chunk->originX + 1536.0f;
        camera[1] = chunk->originY - 1536.0f;
        camera[2] = -std::sqrt(d * d - 2.0f * 1536.0f * 1536.0f);
    }
};

}  // namespace

TEST(TrnLodDistanceTarget, PowersOfTwoByValue) {
    // k = floor(2 v / 3); the largest power of two not above 2 k + 1.
    struct Case {
        float v;
        uint32_t target;
    } cases[] = {{0, 1},
                 {1.49f, 1},
                 {1.5f, 2},
                 {4.4f, 4},
                 {5.9f, 4},
                 {6, 8},
                 {11.9f, 8},
                 {12, 16},
                 {23.9f, 16},
                 {24, 32},
                 {500, 512},
                 // A camera far away: k held at 2^20.
                 {1e12f, 1u << 21}};
    for (const Case& c : cases) EXPECT_EQ(TrnLodDistanceTarget(c.v), c.target) << c.v;
}

TEST_F(LodFixture, RoughnessOfPlanesAndBumps) {
    // Any plane lies on both corner planes: every error 0.
    for (uint32_t y = 0; y <= 96; ++y)
        for (uint32_t x = 0; x <= 96; ++x)
            *t->map.heights.Cell(x, y) = 3.0f * float(x) - 2.0f * float(y) + 40.0f;
    TrnLodComputeErrors(t, chunk);
    for (uint32_t b = 0; b < kTrnSplitBlockCount; ++b) ASSERT_EQ(chunk->errorTable[b], 0) << b;
    // One sample of the chunk raised by 100 at its local (1, 1): the side-2
    // block at the origin holds it off its corners. Distance 100 from the
    // plane z = const (unit normal (0, 0, 1)): error 4 * 100 / 9 = 44.4.
    for (uint32_t y = 0; y <= 96; ++y)
        for (uint32_t x = 0; x <= 96; ++x) *t->map.heights.Cell(x, y) = 0.0f;
    *t->map.heights.Cell(33, 33) = 100.0f;
    TrnLodComputeErrors(t, chunk);
    const TrnTable& tab = TrnTableGet();
    for (uint32_t b = 0; b < kTrnSplitBlockCount; ++b) {
        const uint32_t s = tab.blockSize[b], ox = tab.blockOrigin[b][0], oy = tab.blockOrigin[b][1];
        const bool holds = ox < 1 && oy < 1 && ox + s > 1 && oy + s > 1;
        // 4 * 100 / (s + 1)^2 within the fast square root's error.
        const float expect = holds ? 400.0f / float((s + 1) * (s + 1)) : 0.0f;
        EXPECT_NEAR(chunk->errorTable[b], expect, 0.5f + expect * 0.01f) << b;
    }
}

TEST_F(LodFixture, AFlatChunkNeverSplits) {
    TrnLodComputeErrors(t, chunk);
    float camera[3] = {chunk->originX + 100, chunk->originY - 100, -10};
    TrnLodPredecimate(chunk, camera, &list);
    EXPECT_EQ(chunk->lodState.leafCount, 1u);
    EXPECT_FALSE(TrnChunkBoxIsSet(&chunk->lodState, 1));
}

TEST_F(LodFixture, DistanceChoosesTheLeafSide) {
    // Errors that grow with depth stop every climb at once (unsigned
    // difference), so leaves have the distance's side. Distances with their
    // value 0.0002 (d + 1e-13 d^4): 7000 -> 1.64 (2), 15000 -> 4.01 (4),
    // 20000 -> 7.2 (8), 30000 -> 22.2 (16), 40000 -> 59 (32).
    struct Case {
        float d;
        uint32_t side;
    } cases[] = {{7000, 2}, {15000, 4}, {20000, 8}, {30000, 16}, {40000, 32}};
    for (const Case& c : cases) {
        for (uint32_t b = 0; b < kTrnSplitBlockCount; ++b) chunk->errorTable[b] = uint8_t(Level(b));
        chunk->stateFlags = kTrnChunkLoaded;
        float camera[3];
        Above(c.d, camera);
        TrnLodPredecimate(chunk, camera, &list);
        const uint32_t leaves = (32 / c.side) * (32 / c.side);
        EXPECT_EQ(chunk->lodState.leafCount, leaves) << c.d;
    }
    // Far away, block 0 rougher than 40 still splits once.
    chunk->errorTable[0] = 41;
    float camera[3];
    Above(40000, camera);
    TrnLodPredecimate(chunk, camera, &list);
    EXPECT_EQ(chunk->lodState.leafCount, 4u);
}

TEST_F(LodFixture, OnlyChangedChoicesQueueDecimation) {
    TrnChunk* left = Chunk(0, 1);
    TrnChunk* right = Chunk(2, 1);
    chunk->neighbours[0] = left;
    chunk->neighbours[1] = right;
    for (uint32_t b = 0; b < kTrnSplitBlockCount; ++b) chunk->errorTable[b] = uint8_t(Level(b));
    float camera[3];
    Above(15000, camera);
    TrnLodPredecimate(chunk, camera, &list);
    // Changed: the chunk and both loaded neighbours (its split blocks touch every side).
    ASSERT_EQ(list.Count(), 3u);
    EXPECT_EQ(list[0].column, 1u);
    EXPECT_EQ(list[1].column, 0u);
    EXPECT_EQ(list[2].column, 2u);
    EXPECT_TRUE(chunk->stateFlags & kTrnChunkDecimateQueued);
    EXPECT_EQ(chunk->lodBuilt, &chunk->lodPrevious);
    // The same choice again after decimation: nothing queued.
    for (TrnChunk* c : {chunk, left, right}) c->stateFlags &= ~kTrnChunkDecimateQueued;
    list.SetCount(0);
    TrnLodPredecimate(chunk, camera, &list);
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(chunk->lodState.leafCount, 64u);
    // Forced: the chunk itself, its sides unchanged.
    chunk->stateFlags |= kTrnChunkForceChange;
    TrnLodPredecimate(chunk, camera, &list);
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_FALSE(chunk->stateFlags & kTrnChunkForceChange);
    // Every triangle: the full box, every side changed once.
    chunk->stateFlags = kTrnChunkLoaded | kTrnChunkEveryTriangle;
    list.SetCount(0);
    TrnLodPredecimate(chunk, camera, &list);
    EXPECT_EQ(chunk->lodState.leafCount, 1024u);
    EXPECT_EQ(list.Count(), 3u);
}
