#pragma once
// The terrain's chunk geometry: vertex normals, the level-of-detail vertex
// array shared by every chunk (format 0x105: position, normal, one texture
// pair; slot = vertex id), the full-detail vertices (format 0xF05: four
// vertices a cell, four texture pairs) and the per-chunk peak table.

#include <cstdint>

#include "Base/rtl/RtlMath.h"

struct Terrain;
struct TrnChunk;
struct TrnUpdateState;

constexpr uint32_t kTrnLodVertexBytes = 32;
constexpr uint32_t kTrnFullVertexBytes = 56;
constexpr uint32_t kTrnFullVertexCount = 4096;

// ((hE - hW) / 96, (hN - hS) / 96, -2) at sample (x, y), a missing
// neighbour at the terrain's edge replaced by the sample itself; not unit.
Vector3 TrnGeoSampleNormal(const Terrain* t, uint32_t x, uint32_t y);
// Fills the update's level-of-detail vertices for chunk (cx, cy) unless
// they already belong to it.
void TrnGeoBuildLodVertices(TrnUpdateState* s, const Terrain* t, uint32_t cx, uint32_t cy);
// A new block of 4096 full-detail vertices for chunk (cx, cy), the caller's
// to free (MemFree) or hand to a geometry. The three texture layers' pairs
// stay 0 until the terrain's texturing writes them.
uint8_t* TrnGeoBuildFullDetail(const Terrain* t, uint32_t cx, uint32_t cy);

// blockPeaks: for every block 0..340 the vertex id of its lowest-z sample
// (a side-2 block's own 3 x 3 samples, a larger block its children's), and
// the chunk's largest and smallest height.
void TrnGeoComputePeaks(const Terrain* t, TrnChunk* chunk);
