// The texturing's share of the terrain tasks, on the texturing state of the
// terrain: corner order, light values, shadow and light maps, colour
// composition and reduction, and the chunk's textures and material.
#include "Engine/Map/TrnTexStage.h"

#include "Base/rtl/EdAssert.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnTask.h"

void TrnTexBuildCornerOrder(Terrain* t, TrnChunk* chunk) {
    TrnTexBuildCornerOrder(&t->tex, t, chunk->column, chunk->row);
}

void TrnTexLightChunk(Terrain* t, TrnChunk* chunk) {
    const uint32_t rect[4] = {32 * chunk->column, 32 * chunk->row, 32 * chunk->column + 33,
                              32 * chunk->row + 33};
    TrnTexRelightChunk(t, rect);
}

void TrnTexWriteCellLayers(const Terrain* t, uint32_t cx, uint32_t cy, uint8_t* vertices) {
    // The corner order and the random generator are the texturing's caches:
    // they change while the terrain's data is only read.
    TrnTexWriteChunkLayers(const_cast<TrnTexState*>(&t->tex), t, cx, cy, vertices);
}

uint32_t TrnTexStageShadow(Terrain* t, TrnChunk*, TrnTask* task, int32_t* budget) {
    return TrnTexShadowStep(&t->tex, t, task, budget);
}
uint32_t TrnTexStageLight(Terrain* t, TrnChunk*, TrnTask* task, int32_t* budget) {
    return TrnTexLightStep(&t->tex, t, task, budget);
}
uint32_t TrnTexStageCompose(Terrain* t, TrnChunk*, TrnTask* task, int32_t* budget) {
    return TrnTexComposeStep(&t->tex, t, task, budget);
}
uint32_t TrnTexStageReduce(Terrain* t, TrnChunk*, TrnTask* task, int32_t* budget) {
    return TrnTexReduceStep(&t->tex, t, task, budget);
}
uint32_t TrnTexStageCreate(Terrain* t, TrnChunk* chunk, TrnTask* task, int32_t* budget) {
    ASSERTMSG(chunk != nullptr, "TrnTex");
    return TrnTexFinishStep(&t->tex, t, task, budget);
}

void TrnTexFreeWork(Terrain* t, TrnChunk*) { TrnTexFreeWorkImages(&t->tex); }
uint32_t TrnTexGetMode(const Terrain* t) { return t->tex.mode; }
void TrnTexSetDetail(Terrain* t, uint32_t detail) { TrnTexSetDetailLevel(&t->tex, detail); }
