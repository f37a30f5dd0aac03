#pragma once
// Per-chunk tables the terrain's geometry builds beside its vertices.

struct Terrain;
struct TrnChunk;

// blockPeaks: for every block 0..340 the vertex id of its lowest-z sample
// (a side-2 block's own 3 x 3 samples, a larger block its children's), and
// the chunk's largest and smallest height.
void TrnGeoComputePeaks(const Terrain* t, TrnChunk* chunk);
