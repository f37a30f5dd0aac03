// The run-by-run walk over a tiled cell grid.
#include "Engine/Map/MapIter.h"

#include "Base/rtl/EdAssert.h"

namespace {

// Cuts a rectangle walk into runs that lie in one row of one tile, so the cells of a run are
// contiguous in memory. A seek works out the tile and fills the whole cursor; each advance starts
// from that cursor and goes to the neighbouring tile slot or back to the left column one row down.
constexpr uint32_t kTile = 32;

template <class T>
uint32_t pRunLength(const MapIterOf<T>* it, uint32_t x) {
    // With x = 40 and right = 100 the tile has 24 cells left and the rectangle 60, so the run is
    // 24; the next runs are 32 and 4.
    const uint32_t inTile = kTile - x % kTile;
    const uint32_t inRect = it->right - x;
    return inRect < inTile ? inRect : inTile;
}

template <class T>
void pSetRun(MapIterOf<T>* it, uint32_t tile, uint32_t x, uint32_t y) {
    it->x = x;
    it->y = y;
    it->runLength = pRunLength(it, x);
    it->tileSlot = it->grid->tiles.Data() + tile;
    it->first = *it->tileSlot + (y % kTile) * kTile + x % kTile;
    it->last = it->first + (it->runLength - 1);
}

template <class T>
void pSeek(MapIterOf<T>* it, uint32_t x, uint32_t y) {
    ASSERT(it != nullptr && it->grid != nullptr && !it->grid->tiles.Empty());
    uint32_t tile = it->grid->tilesAcross * (y / kTile) + x / kTile;
    if (tile >= it->grid->tiles.Count()) x = y = tile = 0;
    // A run starts inside the rectangle's columns (the restart at (0, 0) too).
    ASSERT(x < it->right);
    pSetRun(it, tile, x, y);
}

template <class T>
void pNext(MapIterOf<T>* it) {
    const uint32_t x = it->x + it->runLength;
    if (x < it->right) {
        // The row goes on in the next tile, from its first column.
        it->x = x;
        // Tiles are stored row by row, so the next slot is the tile to the right.
        ++it->tileSlot;
        it->runLength = pRunLength(it, x);
        it->first = *it->tileSlot + (it->y % kTile) * kTile;
        it->last = it->first + (it->runLength - 1);
        return;
    }
    const uint32_t y = it->y + 1;
    // The slot moved right along the row, so the tile is worked out afresh from the left column.
    const uint32_t tile = it->grid->tilesAcross * (y / kTile) + it->left / kTile;
    if (tile >= it->grid->tiles.Count()) {
        pSeek(it, 0, 0);
        return;
    }
    pSetRun(it, tile, it->left, y);
}

}  // namespace

void MapIterSeek(MapIter* it, uint32_t x, uint32_t y) { pSeek(it, x, y); }
void MapIterSeek1(MapIterBytes* it, uint32_t x, uint32_t y) { pSeek(it, x, y); }
void MapIterNext(MapIter* it) { pNext(it); }
void MapIterNext(MapIterBytes* it) { pNext(it); }
