#pragma once
// The terrain the terrain texture tests start from: two chunks across and
// one down, flat, with a task for its first chunk at a stage.

#include <gtest/gtest.h>

#include <cstdint>

#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnTask.h"

// A terrain of two chunks across and one down.
inline Terrain* TrnTestTwoChunks() {
    const float rect[4] = {0, 0, 96 * 64, 96 * 32};
    return TrnCreate(rect, 0);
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
