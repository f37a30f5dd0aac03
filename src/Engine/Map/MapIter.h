#pragma once
// A walk over a rectangle of a tiled cell grid (MapCellGrid, 32 x 32 cells
// a tile) in runs: each run is the consecutive cells of one row inside one
// tile, so the caller processes it with a plain pointer loop from first to
// last. The iterator never checks the bottom: the caller stops when y
// reaches bottom. Seeking past the last tile, or advancing past the grid's
// last tile row, lands at cell (0, 0).
//
//   MapIter it = {&grid, left, top, right, bottom};
//   for (MapIterSeek(&it, left, top); it.y < bottom; MapIterNext(&it))
//       for (float* c = it.first; c <= it.last; ++c) use(*c);

#include <cstdint>

#include "Engine/Map/TrnMap.h"

template <class T>
struct MapIterOf {
    const MapCellGridOf<T>* grid;
    uint32_t left, top;
    uint32_t right, bottom;  // exclusive
    uint32_t x, y;           // first cell of the current run
    T* const* tileSlot;
    uint32_t runLength;  // 1..32
    T* first;
    T* last;
};

// 4-byte cells (the terrain's heights) and byte cells.
using MapIter = MapIterOf<float>;
using MapIterBytes = MapIterOf<uint8_t>;

// Positions the cursor at cell (x, y) and sets up its run.
void MapIterSeek(MapIter* it, uint32_t x, uint32_t y);
// The byte-cell form of the seek.
void MapIterSeek1(MapIterBytes* it, uint32_t x, uint32_t y);
// Moves to the next run: the next tile of the row, else the next row.
void MapIterNext(MapIter* it);
void MapIterNext(MapIterBytes* it);
