#pragma once
// The texturing's share of the terrain tasks: the light task's work, the
// corner order of the texture task's stage 0 and the texture task's stages
// 1 to 5. Each stage receives the task record and the frame's budget,
// advances the record's stage (phase) itself and returns 0, changing
// nothing, when the budget cannot pay it.

#include <cstdint>

struct Terrain;
struct TrnChunk;
struct TrnTask;

// Stage 0: the order of the cell corners' textures for the chunk.
void TrnTexBuildCornerOrder(Terrain* t, TrnChunk* chunk);
// Texture sets 0-2 of a chunk's full-detail vertices (four a cell, 56
// bytes each, row by row), from the cells' corner textures.
void TrnTexWriteCellLayers(const Terrain* t, uint32_t cx, uint32_t cy, uint8_t* vertices);
// The light task: light values over the chunk's 33 x 33 samples.
void TrnTexLightChunk(Terrain* t, TrnChunk* chunk);
// Stages 1 (shadows), 2 (light), 3 (colour composition), 4 (colour level
// reduction).
uint32_t TrnTexStageShadow(Terrain* t, TrnChunk* chunk, TrnTask* task, int32_t* budget);
uint32_t TrnTexStageLight(Terrain* t, TrnChunk* chunk, TrnTask* task, int32_t* budget);
uint32_t TrnTexStageCompose(Terrain* t, TrnChunk* chunk, TrnTask* task, int32_t* budget);
uint32_t TrnTexStageReduce(Terrain* t, TrnChunk* chunk, TrnTask* task, int32_t* budget);
// Stage 5: the chunk's pending material (TrnChunkSetMaterial); 1 when made.
uint32_t TrnTexStageCreate(Terrain* t, TrnChunk* chunk, TrnTask* task, int32_t* budget);
// Frees the work images of a chunk whose texturing is cut short (unload).
void TrnTexFreeWork(Terrain* t, TrnChunk* chunk);
// The texturing mode; in mode 1 chunk models carry the terrain-wide
// texture transform.
uint32_t TrnTexGetMode(const Terrain* t);
// The terrain detail (0..4) that the chunk textures are made for.
void TrnTexSetDetail(Terrain* t, uint32_t detail);
