/*
 * Builds, fills, walks and frees the sample grids of a terrain, and moves its shadow masks and
 * cell bits between their stored and in-memory layouts. TrnMapConstruct sizes the grids, after
 * which Cell lookups and the row-run iterators go through the same tile pointers. Heights feed the
 * per-tile ranges that TrnMapGetTileBounds turns into boxes, so TrnMapUpdateTileRanges has to run
 * after heights change and before bounds are read. The shadow functions share one scheme: a record
 * per tile with offsets into two common byte arrays.
 */
#include "Engine/Map/TrnMap.h"

#include <cstring>
#include <limits>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnCodecShadow.h"

// One allocation holds the full pages first, then the shared column pages, then the shared row
// pages. The tile pointers hide the difference, so Cell can use a stride of 32 for all three
// kinds. A 96 x 64 grid gets 4 x 3 tile pointers, but 6 full pages, 1 column page and 1 row page.
template <class T>
void MapCellGridOf<T>::Construct(uint32_t w, uint32_t h, bool withRanges) {
    ASSERTMSG(w % 32 == 0 && h % 32 == 0, "TrnMap");
    width = w;
    height = h;
    const uint32_t fullAcross = w / 32, fullDown = h / 32;
    tilesAcross = fullAcross + 1;
    tilesDown = fullDown + 1;
    const uint32_t fullPages = fullAcross * fullDown;
    const uint32_t columnPages = (fullDown + 31) / 32;
    // Counted over tilesAcross, not fullAcross, because the extra row also holds the corner sample
    // at (width, height).
    const uint32_t rowPages = (tilesAcross + 31) / 32;
    const uint32_t pageCells = 1024;
    pages = static_cast<T*>(ALLOC(sizeof(T) * pageCells * (fullPages + columnPages + rowPages)));
    // The extra column's and row's pages are zeroed; full pages are not.
    std::memset(static_cast<void*>(pages + pageCells * fullPages), 0,
                sizeof(T) * pageCells * (columnPages + rowPages));
    tiles.GrowCount(tilesAcross * tilesDown);
    for (uint32_t ty = 0; ty < fullDown; ++ty)
        for (uint32_t tx = 0; tx < fullAcross; ++tx)
            tiles[ty * tilesAcross + tx] = pages + pageCells * (ty * fullAcross + tx);
    T* column = pages + pageCells * fullPages;
    // A tile of the extra column has one sample per row (x mod 32 is 0), so 32 such tiles
    // interleave in a page and tile ty owns column ty mod 32. Tile 33 starts at cell 1 of the
    // second column page.
    for (uint32_t ty = 0; ty < fullDown; ++ty)
        tiles[ty * tilesAcross + fullAcross] = column + pageCells * (ty / 32) + ty % 32;
    T* row = column + pageCells * columnPages;
    // A tile of the extra row needs a single row of 32 cells, so tile tx owns row tx mod 32 of its
    // page. Tile 3 starts 96 cells in.
    for (uint32_t tx = 0; tx < tilesAcross; ++tx)
        tiles[fullDown * tilesAcross + tx] = row + pageCells * (tx / 32) + 32 * (tx % 32);
    if (withRanges) ranges.GrowCount(fullPages, true);
}

template <class T>
void MapCellGridOf<T>::Destruct() {
    FREE(pages);
    pages = nullptr;
    tiles.Free();
    ranges.Free();
}

template struct MapCellGridOf<float>;
template struct MapCellGridOf<uint8_t>;

namespace {

// A run stops at the tile's right edge, because the next cell lies at another tile's pointer, or
// at x1 if that comes first. From x = 40 with x1 = 100 the run is min(60, 24) = 24 cells.
template <class T>
void pIterSeek(TrnMapIterOf<T>* it, uint32_t x, uint32_t y) {
    it->x = x;
    it->y = y;
    it->run = it->grid->Cell(x, y);
    uint32_t inTile = 32 - x % 32;
    it->runLength = it->x1 - x < inTile ? it->x1 - x : inTile;
}

// The zero run length is what marks a finished walk: TrnMapIterNext tests it first, so further
// calls keep returning 0.
template <class T>
void pIterEnd(TrnMapIterOf<T>* it) {
    it->x = it->y = 0;
    it->run = it->grid->Cell(0, 0);
    it->runLength = 0;
}

template <class T>
TrnMapIterOf<T> pIterStart(const MapCellGridOf<T>* grid, const uint32_t rect[4]) {
    TrnMapIterOf<T> it;
    it.grid = grid;
    it.x0 = rect[0], it.y0 = rect[1], it.x1 = rect[2], it.y1 = rect[3];
    // The tile tests keep Cell within the pointer list. The width and height tests are still
    // needed, since x = width + 1 falls in the last tile too but would address a column that
    // belongs to another tile.
    if (rect[0] / 32 >= grid->tilesAcross || rect[1] / 32 >= grid->tilesDown ||
        rect[0] > grid->width || rect[1] > grid->height || rect[0] >= rect[2] || rect[1] >= rect[3])
        pIterEnd(&it);
    else
        pIterSeek(&it, rect[0], rect[1]);
    return it;
}

void pIterAssertRect(const Terrain* t, const uint32_t rect[4]) {
    ASSERTMSG(t != nullptr, "TrnMap");
    ASSERTMSG(rect[2] <= t->width + 1 && rect[3] <= t->height + 1, "TrnMap");
    ASSERTMSG(rect[0] <= rect[2] && rect[1] <= rect[3], "TrnMap");
}

}  // namespace

template <class T>
uint32_t TrnMapIterNext(TrnMapIterOf<T>* it) {
    if (it->runLength == 0) return 0;
    uint32_t x = it->x + it->runLength;
    uint32_t y = it->y;
    if (x >= it->x1) {
        x = it->x0;
        ++y;
    }
    if (y >= it->y1) {
        pIterEnd(it);
        return 0;
    }
    pIterSeek(it, x, y);
    return 1;
}

template uint32_t TrnMapIterNext<float>(TrnMapIterOf<float>* it);
template uint32_t TrnMapIterNext<uint8_t>(TrnMapIterOf<uint8_t>* it);

TrnMapIter TrnMapIterHeights(const Terrain* t, const uint32_t rect[4]) {
    pIterAssertRect(t, rect);
    return pIterStart(&t->map.heights, rect);
}

TrnMapIterB TrnMapIterTextureIds(const Terrain* t, const uint32_t rect[4]) {
    pIterAssertRect(t, rect);
    return pIterStart(&t->map.textureIds, rect);
}

// With a bare grid there is no terrain to assert against. The caller must keep x1 and y1 within
// width + 1 and height + 1, since pIterStart does not clip them.
TrnMapIterB TrnMapIterBytes(const MapCellGridBytes* grid, const uint32_t rect[4]) {
    return pIterStart(grid, rect);
}

void TrnMapConstruct(TerrainMap* map, uint32_t width, uint32_t height) {
    map->width = width;
    map->height = height;
    map->heights.Construct(width, height, true);
    map->textureIds.Construct(width, height, false);
    map->intensity.Construct(width, height, false);
    TileShadowSetConstruct(&map->shadows, width / 32, height / 32);
    map->cellBits.width = width;
    map->cellBits.height = height;
    // Two bits a cell: 64 x 64 cells take 1024 bytes.
    map->cellBits.bits.GrowCount(width * height / 4, true);
}

void TrnMapDestruct(TerrainMap* map) {
    map->cellBits.bits.Free();
    map->shadows.data.Free();
    map->shadows.blocks.Free();
    map->shadows.records.Free();
    map->intensity.Destruct();
    map->textureInfo.flags.Free();
    map->textureInfo.priorities.Free();
    map->textureIds.Destruct();
    map->heights.Destruct();
}

void TrnMapCopyHeights(const Terrain* t, uint32_t size[2], Array<float>* out) {
    ASSERTMSG(t != nullptr && out != nullptr, "TrnMap");
    const TerrainMap& m = t->map;
    size[0] = m.width;
    size[1] = m.height;
    out->Clear();
    out->Reserve(m.width * m.height);
    for (uint32_t y = 0; y < m.height; ++y)
        for (uint32_t x = 0; x < m.width; ++x) out->Append(*m.heights.Cell(x, y));
}

// The count comes from the priority list. The flag list may be longer, but both setters pad it to
// at least that length, so count entries can be read.
const uint32_t* TrnMapGetTextureFlags(const Terrain* t, uint32_t* count) {
    ASSERTMSG(t != nullptr && count != nullptr, "TrnMap");
    *count = t->map.textureInfo.priorities.Count();
    return t->map.textureInfo.flags.Data();
}

uint32_t TrnMapGetSampleFlags(const Terrain* t, uint32_t x, uint32_t y) {
    ASSERTMSG(t != nullptr && x <= t->width && y <= t->height, "TrnMap");
    const TextureInfoTable& info = t->map.textureInfo;
    uint32_t id = *t->map.textureIds.Cell(x, y);
    // The import refuses ids past the texture count; a flag list shorter than
    // the priority list reads as 0 beyond its end.
    return id < info.flags.Count() ? info.flags[id] : 0;
}

namespace {
// The flag list is never shorter than the priority list (the texture count
// that TrnMapGetTextureFlags gives): a texture past the file's flags has none.
void pPadTextureFlags(TextureInfoTable* info) {
    while (info->flags.Count() < info->priorities.Count()) info->flags.Append(0u);
}
}  // namespace

void TrnMapSetTextureFlags(TerrainMap* map, uint32_t count, const uint32_t* values) {
    map->textureInfo.flags.Clear();
    map->textureInfo.flags.Append(values, count);
    pPadTextureFlags(&map->textureInfo);
}

// The two setters may run in either order, as both pad at the end. With 3 flags set, 5 priorities
// add two zero flags; fewer priorities leave the flag list as it is.
void TrnMapSetTexturePriorities(TerrainMap* map, uint32_t count, const uint8_t* values) {
    map->textureInfo.priorities.Clear();
    map->textureInfo.priorities.Append(values, count);
    pPadTextureFlags(&map->textureInfo);
}

// Covers 33 x 33 samples a tile, because border samples are corners of triangles in both
// neighbours. A changed height on a tile edge therefore calls for an update of the adjoining tiles
// as well.
void TrnMapUpdateTileRanges(TerrainMap* map, const uint32_t tileRect[4]) {
    ASSERTMSG(tileRect[2] <= map->width / 32 && tileRect[3] <= map->height / 32, "TrnMap");
    for (uint32_t ty = tileRect[1]; ty < tileRect[3]; ++ty)
        for (uint32_t tx = tileRect[0]; tx < tileRect[2]; ++tx) {
            // Starting from an inverted infinite interval lets the first height set both ends.
            float lo = std::numeric_limits<float>::infinity(), hi = -lo;
            for (uint32_t y = 32 * ty; y <= 32 * ty + 32; ++y)
                for (uint32_t x = 32 * tx; x <= 32 * tx + 32; ++x) {
                    float h = *map->heights.Cell(x, y);
                    if (h < lo) lo = h;
                    if (h > hi) hi = h;
                }
            map->heights.ranges[ty * (map->width / 32) + tx] = {lo, hi};
        }
}

void TrnMapUpdateAllTileRanges(TerrainMap* map) {
    const uint32_t all[4] = {0, 0, map->width / 32, map->height / 32};
    TrnMapUpdateTileRanges(map, all);
}

// Tile rows run down from rect[3] while y grows upwards, and a tile is 32 cells of 96 units. With
// rect[3] = 6144, row 1 spans y from 0 to 3072.
void TrnMapGetTileBounds(const TerrainMap* map, const float rect[4], uint32_t tx, uint32_t ty,
                         float box[6]) {
    ASSERTMSG(tx < map->width / 32 && ty < map->height / 32, "TrnMap");
    const TileRange& r = map->heights.ranges[ty * (map->width / 32) + tx];
    box[0] = rect[0] + 3072.0f * float(tx);
    box[1] = rect[3] - 3072.0f * float(ty) - 3072.0f;
    box[2] = rect[0] + 3072.0f * float(tx) + 3072.0f;
    box[3] = rect[3] - 3072.0f * float(ty);
    box[4] = r.lowest;
    box[5] = r.highest;
}

void TileShadowSetConstruct(TileShadowSet* set, uint32_t tilesAcross, uint32_t tilesDown) {
    set->tilesAcross = tilesAcross;
    set->tilesDown = tilesDown;
    const uint32_t tiles = tilesAcross * tilesDown;
    set->blocks.GrowCount(128 * tiles, true);
    set->records.GrowCount(tiles, true);
    // The block offset follows from the tile number and stays fixed; TileShadowSetRead changes
    // only length and offset.
    for (uint32_t i = 0; i < tiles; ++i) set->records[i] = {0, 0, 128 * i};
}

// Encodes a single empty mask and points the records at it, so the tiles share the same bytes at
// offset 0.
void TileShadowSetClear(TileShadowSet* set) {
    uint8_t* zero = static_cast<uint8_t*>(ALLOCZERO(kTrnShadowMaskBytes));
    set->data.Clear();
    set->data.Reserve(kTrnShadowMaskBytes);
    uint32_t written = 0;
    // The encoder writes into reserved storage beyond the array's count; GrowCount below then
    // takes in the bytes written.
    uint32_t ok = TrnCodecShadowEncode(zero, 272, 34, 272, set->data.Data(),
                                       set->data.Data() + set->data.Capacity(), &written);
    FREE(zero);
    ASSERTMSG(ok && written <= set->data.Capacity(), "TrnMap");
    set->data.GrowCount(written);
    std::memset(set->blocks.Data(), 0, set->blocks.Count());
    for (uint32_t i = 0; i < set->records.Count(); ++i) set->records[i] = {written, 0, 128 * i};
}

// Appends the masks in record order. On failure lengths and offsets are reset, since they would
// refer to discarded data; blocks already copied for earlier tiles keep their new bytes.
uint32_t TileShadowSetRead(TileShadowSet* set, ByteReader* reader) {
    set->data.Clear();
    for (uint32_t i = 0; i < set->records.Count(); ++i) {
        uint32_t length = reader->U32();
        const uint8_t* mask = reader->Take(length);
        const uint8_t* block = reader->Take(128);
        // Tested before the pointers from Take are used for copying.
        if (!reader->Ok()) {
            for (TileShadowRecord& r : set->records) r.length = r.offset = 0;
            set->data.Clear();
            return 0;
        }
        set->records[i].length = length;
        set->records[i].offset = set->data.Count();
        set->data.Append(mask, length);
        std::memcpy(set->blocks.Data() + set->records[i].block, block, 128);
    }
    return 1;
}

// A mask shared by several records is written out once per tile, so a cleared set read back holds
// a copy for each tile.
void TileShadowSetWrite(const TileShadowSet* set, Array<uint8_t>* out) {
    ByteWriter w(out);
    for (const TileShadowRecord& r : set->records) {
        w.U32(r.length);
        w.Bytes(set->data.Data() + r.offset, r.length);
        w.Bytes(set->blocks.Data() + r.block, 128);
    }
}

uint32_t TileShadowSetDecodeTile(const TileShadowSet* set, uint32_t tx, uint32_t ty,
                                 uint8_t mask[kTrnShadowMaskBytes]) {
    ASSERTMSG(tx < set->tilesAcross && ty < set->tilesDown, "TrnMap");
    const TileShadowRecord& r = set->records[ty * set->tilesAcross + tx];
    return TrnCodecShadowDecode(r.length, set->data.Data() + r.offset, mask, 272, 34, 272);
}

// The input stores a tile as 32 rows of 8 bytes (32 cells of 2 bits). At width 64 the pitch is 16,
// so row 2 of tile (1, 0) lands at byte 2 * 16 + 8 = 40. Testing the remaining size first leaves
// the map untouched when the data is short.
uint32_t CellBitsMapRead(CellBitsMap* map, ByteReader* reader) {
    const uint32_t pitch = map->width / 4;
    if (reader->Left() < size_t(map->width) * map->height / 4) return 0;
    for (uint32_t ty = 0; ty < map->height / 32; ++ty)
        for (uint32_t tx = 0; tx < map->width / 32; ++tx)
            for (uint32_t row = 0; row < 32; ++row)
                reader->Bytes(map->bits.Data() + (32 * ty + row) * pitch + 8 * tx, 8);
    return reader->Ok() ? 1 : 0;
}
