/*
 * Creates, resets and tears down the terrain object. TrnCreate turns a world rectangle into a cell
 * count that is a multiple of 32, lets TrnConstruct build the map, chunk, texture and update
 * states, and then fills the map with flat default data. TrnConstruct alone leaves that data to
 * its caller. TrnDestroy takes a single terrain apart, while TrnShutdown releases what is shared
 * between terrains.
 */
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnTex.h"

#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Map/TrnData.h"
#include "Engine/Map/TrnQuery.h"
#include "Engine/Map/TrnUpdate.h"

namespace {

// Cells for an extent: the nearest whole number of 96-unit cells raised to a
// multiple of 32, 64 for nothing; 0 when the extent cannot make a terrain.
uint32_t pTrnCellsFor(float extent) {
    // Written as a negated comparison so that NaN is rejected too. The upper bound also keeps the
    // conversion to an integer in range.
    if (!(extent >= 0.0f) || extent > 96.0f * float(kTrnMaxCreateCells + 32)) return 0;
    uint32_t cells = static_cast<uint32_t>(std::lround(extent / 96.0f));
    // An extent of 3200 is 33.3 cells, rounds to 33 and is raised to 64.
    cells = (cells + 31) / 32 * 32;
    return cells == 0 ? 64 : cells;
}

bool pTrnComputeSize(const float rect[4], uint32_t size[2], float adjusted[4]) {
    size[0] = pTrnCellsFor(rect[2] - rect[0]);
    size[1] = pTrnCellsFor(rect[3] - rect[1]);
    if (size[0] == 0 || size[1] == 0 || size[0] > kTrnMaxCreateCells ||
        size[1] > kTrnMaxCreateCells)
        return false;
    // The top left corner stays fixed, because rows count down from the top edge; growth goes
    // right and down. A rectangle (0, 0, 3200, 3200) becomes (0, -2944, 6144, 3200).
    adjusted[0] = rect[0];
    adjusted[1] = rect[3] - 96.0f * float(size[1]);
    adjusted[2] = rect[0] + 96.0f * float(size[0]);
    adjusted[3] = rect[3];
    return true;
}

template <class T>
void pFillFullTiles(MapCellGridOf<T>* grid, T value) {
    // Covers whole 32 x 32 tiles only, so samples in a partial last row or column of tiles are
    // left alone. tilesAcross is the stride and may exceed the number of full tiles.
    for (uint32_t ty = 0; ty < grid->height / 32; ++ty)
        for (uint32_t tx = 0; tx < grid->width / 32; ++tx) {
            T* page = grid->tiles[ty * grid->tilesAcross + tx];
            for (uint32_t i = 0; i < 1024; ++i) page[i] = value;
        }
}

void pTrnResetData(Terrain* t) {
    pFillFullTiles(&t->map.heights, kTrnFlatHeight);
    pFillFullTiles(&t->map.textureIds, uint8_t(0));
    const uint32_t zeroFlag = 0;
    const uint8_t zeroPriority = 0;
    TrnMapSetTextureFlags(&t->map, 1, &zeroFlag);
    TrnMapSetTexturePriorities(&t->map, 1, &zeroPriority);
    TrnMapUpdateAllTileRanges(&t->map);
    float v = t->tex.diffuse * std::sin(t->tex.sunAngle) + t->tex.ambient;
    // Clamped first because the value is scaled to 0..255 and stored in a byte.
    if (v > 1.0f) v = 1.0f;
    if (v < 0.0f) v = 0.0f;
    TileShadowSetClear(&t->map.shadows);
    pFillFullTiles(&t->map.intensity, static_cast<uint8_t>(std::lround(v * 255.0f)));
    TrnTexSetTextureNames(&t->tex, nullptr, 0);
    TrnTexSetShadowColor565(&t->tex, 0);
}

}  // namespace

Terrain* TrnConstruct(const float rect[4], uint32_t flags, uint32_t width, uint32_t height) {
    Terrain* t = new Terrain();
    t->zero = 0;
    t->width = width;
    t->height = height;
    t->chunksAcross = width / 32;
    t->chunksDown = height / 32;
    t->flags = flags;
    for (uint32_t i = 0; i < 4; ++i) t->rect[i] = rect[i];
    TrnMapConstruct(&t->map, width, height);
    t->display = 0;
    const uint32_t size[2] = {width, height};
    TrnChunkSetConstruct(&t->chunks, size);
    TrnTexStateConstruct(&t->tex);
    t->update = TrnUpdateState();
    if (flags & kTrnFlagVariant) TrnTexSetVariant(&t->tex, 1);
    // The detail preferences as they stand when the terrain is made.
    TrnPrefsApply(t);
    t->tex.terrain = t;  // from now on setting changes re-queue its chunks
    return t;
}

// The caller owns the result and frees it with TrnDestroy. The terrain's rectangle may be larger
// than the one passed in.
Terrain* TrnCreate(const float rect[4], uint32_t flags) {
    ASSERTMSG(rect != nullptr, "TrnCreate");
    uint32_t size[2];
    float adjusted[4];
    if (!pTrnComputeSize(rect, size, adjusted)) {
        LogPrintfA(2, "Terrain: Map rectangle (%g, %g, %g, %g) cannot hold a terrain.",
                   double(rect[0]), double(rect[1]), double(rect[2]), double(rect[3]));
        return nullptr;
    }
    Terrain* t = TrnConstruct(adjusted, flags, size[0], size[1]);
    pTrnResetData(t);
    return t;
}

void TrnDestroy(Terrain* t) {
    ASSERTMSG(t != nullptr, "TrnDestroy");
    // The update state goes first, while the chunks, texturing and map it is given with the
    // terrain still exist.
    TrnUpdateDestruct(t);
    TrnTexStateDestruct(&t->tex);
    TrnChunkSetDestruct(&t->chunks);
    TrnMapDestruct(&t->map);
    delete t;
}

void TrnToggleDisplay(Terrain* t) {
    ASSERTMSG(t != nullptr, "TrnToggleDisplay");
    // Works only while `display` is 0 or 1, which is why TrnSetDisplay reduces its argument to
    // those values.
    t->display = 1 - t->display;
}

const MapCellGrid* TrnHeightGrid(const Terrain* t) { return &t->map.heights; }

const MapCellGridBytes* TrnTextureIdGrid(const Terrain* t) { return &t->map.textureIds; }

void TrnSetDisplay(Terrain* t, uint32_t shown) {
    ASSERTMSG(t != nullptr, "TrnSetDisplay");
    t->display = shown ? 1 : 0;
}

void TrnShutdown() {
    TrnLodShutdown();
    TrnTexMatShutdown();
    TrnScratchReleaseAll();
    TrnPrefsReset();
}
