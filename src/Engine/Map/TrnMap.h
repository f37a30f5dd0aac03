#pragma once
// The terrain's grids (TerrainMap): heights, texture ids, light intensity,
// the texture flag and priority lists, per-tile shadow masks and the 2-bit
// cell values, over a terrain of width x height cells ((width + 1) x
// (height + 1) samples; width and height are multiples of 32).
//
// Sample grids are tiled (MapCellGrid): 32 x 32-cell pages, one per full
// tile, plus shared pages for the extra sample column (x = width) and row
// (y = height). Cell (x, y) lives in tile (x / 32, y / 32) at index
// 32 (y mod 32) + x mod 32 of that tile's pointer.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/ByteIo.h"

struct TileRange {
    float lowest;
    float highest;
};

template <class T>
struct MapCellGridOf {
    uint32_t width = 0, height = 0;
    uint32_t tilesAcross = 0, tilesDown = 0;
    Array<T*> tiles;          // row-major by tile
    T* pages = nullptr;       // one allocation for every page
    Array<TileRange> ranges;  // per full tile, heights only

    void Construct(uint32_t w, uint32_t h, bool withRanges);
    void Destruct();
    T* Cell(uint32_t x, uint32_t y) const {
        return tiles[(y / 32) * tilesAcross + x / 32] + 32 * (y % 32) + x % 32;
    }
};

using MapCellGrid = MapCellGridOf<float>;
using MapCellGridBytes = MapCellGridOf<uint8_t>;

struct TextureInfoTable {
    Array<uint32_t> flags;
    Array<uint8_t> priorities;  // its length is the number of texture ids
};

// Per tile: the encoded 272 x 272-bit shadow mask and a 128-byte block of
// per-cell bits, both kept verbatim.
struct TileShadowRecord {
    uint32_t length;  // encoded bytes
    uint32_t offset;  // of the encoded mask in the set's data
    uint32_t block;   // of the tile's 128 bytes in the set's blocks
};

struct TileShadowSet {
    uint32_t tilesAcross = 0, tilesDown = 0;
    Array<TileShadowRecord> records;  // row-major by tile
    Array<uint8_t> blocks;            // 128 bytes a tile
    Array<uint8_t> data{ArrayStep{256}};
};

constexpr uint32_t kTrnShadowMaskBytes = 9248;  // 272 rows of 34 bytes

struct CellBitsMap {
    uint32_t width = 0, height = 0;
    Array<uint8_t> bits;  // 4 cells a byte, rows of width / 4 bytes
};

struct TerrainMap {
    uint32_t width = 0, height = 0;
    MapCellGrid heights;
    MapCellGridBytes textureIds;
    TextureInfoTable textureInfo;
    MapCellGridBytes intensity;
    TileShadowSet shadows;
    CellBitsMap cellBits;
};

struct Terrain;

// A walk over a rectangle of samples of a tiled grid, run by run: a run is
// the cells of one row inside one tile, contiguous in memory, of length
// min(x1 - x, 32 - x mod 32). After the last run the walk ends at (0, 0).
//   TrnMapIter it = TrnMapIterHeights(t, rect);
//   do { for (uint32_t i = 0; i < it.runLength; ++i) use(it.run[i]); } while (TrnMapIterNext(&it));
template <class T>
struct TrnMapIterOf {
    const MapCellGridOf<T>* grid = nullptr;
    uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // end exclusive
    uint32_t x = 0, y = 0;                    // first cell of the run
    T* run = nullptr;
    uint32_t runLength = 0;
};

using TrnMapIter = TrnMapIterOf<float>;
using TrnMapIterB = TrnMapIterOf<uint8_t>;

// Rectangles {x0, y0, x1, y1} in samples, end exclusive, within the
// (width + 1) x (height + 1) samples. A rectangle whose first cell lies
// outside the grid, or an empty one, gives a walk with no cells at (0, 0).
TrnMapIter TrnMapIterHeights(const Terrain* t, const uint32_t rect[4]);
TrnMapIterB TrnMapIterTextureIds(const Terrain* t, const uint32_t rect[4]);
TrnMapIterB TrnMapIterBytes(const MapCellGridBytes* grid, const uint32_t rect[4]);
// Moves to the next run; 0 (at (0, 0), no cells) when the rectangle is done.
template <class T>
uint32_t TrnMapIterNext(TrnMapIterOf<T>* it);

void TrnMapConstruct(TerrainMap* map, uint32_t width, uint32_t height);
void TrnMapDestruct(TerrainMap* map);

// The width x height heights without the last sample row and column, row-major.
void TrnMapCopyHeights(const Terrain* t, uint32_t size[2], Array<float>* out);
const uint32_t* TrnMapGetTextureFlags(const Terrain* t, uint32_t* count);
// Flags of the texture at a sample; 0 for an id past the flag list.
uint32_t TrnMapGetSampleFlags(const Terrain* t, uint32_t x, uint32_t y);
void TrnMapSetTextureFlags(TerrainMap* map, uint32_t count, const uint32_t* values);
void TrnMapSetTexturePriorities(TerrainMap* map, uint32_t count, const uint8_t* values);
// Tile rectangle, end exclusive.
void TrnMapUpdateTileRanges(TerrainMap* map, const uint32_t tileRect[4]);
void TrnMapUpdateAllTileRanges(TerrainMap* map);
// {x0, y0, x1, y1, lowest, highest} of a tile.
void TrnMapGetTileBounds(const TerrainMap* map, const float rect[4], uint32_t tx, uint32_t ty,
                         float box[6]);

void TileShadowSetConstruct(TileShadowSet* set, uint32_t tilesAcross, uint32_t tilesDown);
// Every tile an all-clear mask and a zeroed block.
void TileShadowSetClear(TileShadowSet* set);
// The stored form (per tile: u32 length, mask, 128 bytes); 0 when the data
// does not hold it whole (the set is then left cleared of masks).
uint32_t TileShadowSetRead(TileShadowSet* set, ByteReader* reader);
void TileShadowSetWrite(const TileShadowSet* set, Array<uint8_t>* out);
uint32_t TileShadowSetDecodeTile(const TileShadowSet* set, uint32_t tx, uint32_t ty,
                                 uint8_t mask[kTrnShadowMaskBytes]);

// Tile-major stored cell bits into the row-major array; 0 when too few bytes remain.
uint32_t CellBitsMapRead(CellBitsMap* map, ByteReader* reader);
