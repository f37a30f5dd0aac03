#pragma once
// The terrain the terrain tests start from: two chunks across and one down,
// flat, with a task for its first chunk at a stage; a chunk drawn as its two
// coarse halves.

#include <gtest/gtest.h>

#include <cstdint>

#include <cstring>

#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnChunk.h"
#include "Engine/Map/TrnTable.h"
#include "Engine/Map/TrnTask.h"

// A terrain of two chunks across and one down.
inline Terrain* TrnTestTwoChunks() {
    const float rect[4] = {0, 0, 96 * 64, 96 * 32};
    return TrnCreate(rect, 0);
}

// The chunk loaded and drawn as its two halves only: block 0 a leaf, local
// nodes 0 and 1 of its tree set.
inline void TrnTestDrawHalves(TrnChunk* c) {
    c->stateFlags |= 0x10;
    TrnChunkBoxReset(&c->lodState, c->lodState.pool);
    c->lodBuilt = &c->lodState;
    uint8_t* nodeBits = c->lodState.bits + kTrnSplitBytes;
    std::memset(nodeBits, 0, kTrnNodeBitBytes);
    const uint32_t offset = TrnTableGet().blockTreeOffset[0];
    for (uint32_t k = 0; k < 2; ++k)
        nodeBits[(offset + k) / 8] |= uint8_t(1u << ((offset + k) % 8));
}

// The terrain, its chunk (0, 0) and a task of that chunk at the stage.
struct TrnTestChunkStage : testing::Test {
    Terrain* t = nullptr;
    TrnChunk* chunk = nullptr;
    TrnTask task{};
    void Start(uint32_t stage) {
        t = TrnTestTwoChunks();
        ASSERT_NE(t, nullptr);
        chunk = TrnChunkSetGet(&t->chunks, 0, 0);
        task = TrnTask{0, 0, 0, stage, 0};
    }
    void TearDown() override { TrnDestroy(t); }
};
