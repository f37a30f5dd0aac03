// The terrain's and the zones' functions that the map calls, as a recorder:
// this test program links it in place of the terrain and zone sources.
#include <cmath>
#include <cstring>

#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnData.h"
#include "Engine/Map/TrnQuery.h"
#include "Engine/Map/TrnTex.h"
#include "Engine/Map/TrnUpdate.h"
#include "Engine/Map/Zn.h"
#include "MapStandIn.h"

namespace {

// Answers the map's terrain and zone calls from one heap-held state. The terrain handles given out
// are the addresses of Grid objects and the zones handles are the addresses of heap ints; the
// state's two lists own both until a destroy call or MapStandInReset frees them. Callbacks and
// grids set by a test take precedence over the flat defaults. Queries, ZnSetTerrain and the object
// getters leave no entry in the call log. The state is reached through a reference to its pointer,
// so that MapStandInReset can put a new one in its place.
MapStandIn*& pState() {
    static MapStandIn* s = new MapStandIn;
    return s;
}

void pLog(const std::string& call) { pState()->calls.push_back(call); }

// Valid just for handles that pNewGrid made and that are still listed, since the cast is not
// checked.
MapStandIn::Grid* pGrid(const Terrain* t) {
    return reinterpret_cast<MapStandIn::Grid*>(const_cast<Terrain*>(t));
}

// Cells for an extent: whole 96-unit cells raised to a multiple of 32.
uint32_t pCells(float extent) {
    // Rounds to the nearest cell before raising: 3100 / 96 = 32.3 gives 32 cells, while 3168 / 96
    // = 33 gives 64. An empty or negative extent still yields one tile of 32.
    const uint32_t cells = extent > 0.0f ? uint32_t(std::lround(extent / 96.0f)) : 0;
    return cells == 0 ? 32 : (cells + 31) / 32 * 32;
}

// A grid of zero samples: one page per tile, the extra column and row in
// tiles of their own.
template <class T>
void pFlat(MapCellGridOf<T>* grid, std::vector<T>* pages, uint32_t w, uint32_t h) {
    grid->width = w;
    grid->height = h;
    // The extra tile holds sample column w: for w = h = 32 this makes 2 x 2 tiles, so 4096 samples
    // in pages.
    grid->tilesAcross = w / 32 + 1;
    grid->tilesDown = h / 32 + 1;
    // The pages get their full size before any tile address is taken; resizing the vector later
    // would leave the tiles pointing at freed memory.
    pages->assign(size_t(grid->tilesAcross) * grid->tilesDown * 1024, T(0));
    // Tiles are appended row by row, so the grid must arrive without tiles.
    for (uint32_t i = 0; i < grid->tilesAcross * grid->tilesDown; ++i)
        grid->tiles.Append(pages->data() + size_t(i) * 1024);
}

MapStandIn::Grid* pNewGrid(const float rect[4], uint32_t flags, uint32_t size) {
    auto* g = new MapStandIn::Grid{
        {rect[0], rect[1], rect[2], rect[3]}, flags, size, {}, {}, {}, {}, {}, {}};
    const uint32_t w = pCells(rect[2] - rect[0]), h = pCells(rect[3] - rect[1]);
    // Filled inside the heap object, because the tiles point into that object's own page vectors
    // and must live exactly as long as they do.
    pFlat(&g->heights, &g->heightPages, w, h);
    pFlat(&g->ids, &g->idPages, w, h);
    pState()->terrains.push_back(g);
    return g;
}

// The zero-terminated names of a list that an empty name ends.
std::vector<std::u16string> pSplitNames(const char16_t* list) {
    std::vector<std::u16string> out;
    // Steps over each name and its terminator by the length just stored: for "ab", "c" and the
    // closing empty name, n moves from 0 to 3 to 5 and stops there. A null list gives no names.
    for (const char16_t* n = list; n && *n; n += out.back().size() + 1) out.emplace_back(n);
    return out;
}

}  // namespace

MapStandIn& MapStandInGet() { return *pState(); }

void MapStandInFlatGrid(MapCellGrid* grid, std::vector<float>* pages, uint32_t w, uint32_t h) {
    pFlat(grid, pages, w, h);
}

// Counts what the test left alive, then frees it, so leftovers are reported but do not carry over.
// References from an earlier MapStandInGet dangle afterwards, and callbacks, preferences and the
// log are back at their defaults. The quad and height grid lent by a test are not freed here.
void MapStandInReset(size_t* terrainsLeft, size_t* zonesLeft) {
    MapStandIn* s = pState();
    *terrainsLeft = s->terrains.size();
    *zonesLeft = s->zones.size();
    for (MapStandIn::Grid* g : s->terrains) delete g;
    // The zones were made as new int, so the void pointer has to be cast back to that type before
    // delete.
    for (void* z : s->zones) delete static_cast<int*>(z);
    delete s;
    pState() = new MapStandIn;
}

// ---- Terrain: life cycle

Terrain* TrnCreate(const float rect[4], uint32_t flags) {
    pLog("trnCreate");
    return reinterpret_cast<Terrain*>(pNewGrid(rect, flags, 0));
}

Terrain* TrnDataImport(const float rect[4], uint32_t flags, uint32_t size, const uint8_t* data,
                       const char16_t* textureNames, MsProgress*) {
    pLog("trnDataImport");
    // A refused import is already in the log at this point but adds no terrain, so nothing has to
    // be destroyed for it.
    if (pState()->failImport) return nullptr;
    MapStandIn::Grid* g = pNewGrid(rect, flags, size);
    // With null data the byte copy stays empty, although the grid's size field still holds the
    // size passed in.
    if (data) g->data.assign(data, data + size);
    g->names = pSplitNames(textureNames);
    return reinterpret_cast<Terrain*>(g);
}

// The chunk is kept as it came.
uint32_t TrnDataBloat(const float*, uint32_t size, const uint8_t* data, MsProgress*,
                      Array<uint8_t>& out) {
    pLog("trnDataBloat");
    out.Append(data, size);
    return 1;
}

void TrnDestroy(Terrain* t) {
    auto& v = pState()->terrains;
    // Looks the handle up by address without reading through it; a null or unlisted handle frees
    // nothing and is still logged.
    for (size_t i = 0; i < v.size(); ++i)
        if (reinterpret_cast<Terrain*>(v[i]) == t) {
            delete v[i];
            v.erase(v.begin() + static_cast<long>(i));
            break;
        }
    pLog("trnDestroy");
}

void TrnShutdown() {}

// ---- Terrain: per frame

void TrnUpdateCamera(Terrain*, const float*, const float*, uint32_t) { pLog("trnUpdate"); }

// The test's draw callback replaces the quad altogether and is asked for both layers; the quad
// joins layer 0 alone. With neither set, the models stay as they were.
void TrnUpdateCollectModels(Terrain*, uint32_t layer, Array<HHandle>* models) {
    pLog(layer ? "trnDraw 1" : "trnDraw 0");
    if (pState()->draw)
        pState()->draw(layer, models);
    else if (pState()->quad && layer == 0)
        models->Append(pState()->quad);
}

void TrnSetLight(Terrain*, const void*, const Vector3*) { pLog("trnSetLight"); }

void TrnUpdateSetMode(Terrain*, uint32_t mode) { pLog("trnSetRangeMode " + std::to_string(mode)); }

void TrnSetDisplay(Terrain*, uint32_t shown) { pLog("trnSetDisplay " + std::to_string(shown)); }

void TrnToggleDisplay(Terrain*) { pLog("trnToggleDisplay"); }

void TrnSetOverlayTexture(Terrain*, HGrTexture texture) {
    pLog(texture ? "trnSetOverlayTexture" : "trnSetOverlayTexture 0");
}

void TrnSetOverlayMode(Terrain*, uint32_t mode) { pLog("trnShowOverlay " + std::to_string(mode)); }

const uint16_t* TrnGetTextureColors(Terrain*, uint32_t* count) {
    *count = 0;
    return nullptr;
}

void TrnQueryCircleGeometry(const Terrain*, const float circle[3], HHandle* geometry,
                            uint32_t* hash, uint32_t* changed) {
    *changed = 0;
    // Without a callback geometry and hash keep the caller's values, and the zero in changed
    // reports nothing new.
    if (pState()->decal) pState()->decal(circle, 3, true, geometry, hash, changed);
}

void TrnQueryQuadGeometry(const Terrain*, const float corners[4][2], HHandle* geometry,
                          uint32_t* hash, uint32_t* changed) {
    *changed = 0;
    if (pState()->decal) pState()->decal(&corners[0][0], 8, false, geometry, hash, changed);
}

// ---- Terrain: queries

uint32_t TrnQueryAltitude(const Terrain*, const float query[3], float* altitude, Vector3* normal) {
    // The callback receives normal as passed, so it has to cope with null itself.
    if (pState()->altitude) return pState()->altitude(query, altitude, normal);
    *altitude = 0.0f;
    // Up is negative z, hence this normal for flat ground.
    if (normal) *normal = Vector3{0, 0, -1};
    return 1;
}

// Flat ground at height 0 unless the test answers.
uint32_t TrnQueryRay(const Terrain*, const Vector3& origin, const Vector3& direction,
                     float* length) {
    if (pState()->ray) return pState()->ray(&origin, &direction, length);
    // A level ray never hits, even one running at height 0, and the division below is spared a
    // zero.
    if (direction.z == 0.0f) return 0;
    const float t = -origin.z / direction.z;
    // On entry length is the farthest distance allowed, and on a hit it becomes the distance
    // found. From z = -100 with direction z = 0.5, t is 200, a hit if length was above 200. The
    // negated test also turns away a NaN.
    if (!(t >= 0.0f && t < *length)) return 0;
    *length = t;
    return 1;
}

uint32_t TrnQueryLine(const Terrain*, const float start[2], const float end[2],
                      Array<Vector3>* points) {
    // Just the two ends, since flat ground has no bends between them.
    points->Append(Vector3{start[0], start[1], 0.0f});
    points->Append(Vector3{end[0], end[1], 0.0f});
    return 1;
}

const MapCellGrid* TrnHeightGrid(const Terrain* t) {
    // A grid supplied by the test serves all terrains, and t is then not read.
    return pState()->heights ? pState()->heights : &pGrid(t)->heights;
}

const MapCellGridBytes* TrnTextureIdGrid(const Terrain* t) { return &pGrid(t)->ids; }

// ---- Terrain preferences

uint32_t TrnPrefGet(uint32_t kind) { return pState()->prefs[kind]; }

void TrnPrefSet(uint32_t kind, uint32_t value) {
    // The index is used as it comes, so kind must be 0, 1 or 2.
    pState()->prefs[kind] = value;
    pLog("trnPrefSet " + std::to_string(kind) + " " + std::to_string(value));
}

void TrnPrefsApply(Terrain*) { pLog("trnPrefApply"); }

// ---- Zones

Zones* ZnCreate(const MapRect*, uint32_t) {
    // The int gives the zones a unique address to be known by; its value is not read.
    void* z = new int(0);
    pState()->zones.push_back(z);
    pLog("znCreate");
    return static_cast<Zones*>(z);
}

Zones* ZnImport(const MapRect*, uint32_t, uint32_t, const uint8_t*, const char16_t**) {
    void* z = new int(1);
    pState()->zones.push_back(z);
    pLog("znImport");
    return static_cast<Zones*>(z);
}

// The chunk is kept as it came.
uint32_t ZnBloat(const MapRect*, uint32_t, uint32_t size, const uint8_t* data,
                 Array<uint8_t>* out) {
    pLog("znBloat");
    out->Append(data, size);
    return 1;
}

void ZnDestroy(Zones* z) {
    auto& v = pState()->zones;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] == static_cast<void*>(z)) {
            delete static_cast<int*>(v[i]);
            v.erase(v.begin() + static_cast<long>(i));
            break;
        }
    pLog("znDestroy");
}

void ZnSetTerrain(Zones* z, Terrain* t) {
    // Kept in attached rather than in the log. The pairs are bare addresses and stay listed after
    // either object is destroyed.
    pState()->attached.emplace_back(static_cast<void*>(z), static_cast<void*>(t));
}

void ZnSetCamera(Zones*, const Vector3*, const Vector3*) { pLog("znSetCamera"); }

void ZnRender(Zones*, uint32_t pass, float, float, uint32_t, Array<HHandle>*) {
    pLog("znRender " + std::to_string(pass));
}

void ZnEnableOcclusionFade(Zones*, uint32_t enable) {
    pLog("znEnableOcclusionFade " + std::to_string(enable));
}

// The output array is left untouched, which the map sees as zones without objects.
void ZnGetObjects(Zones*, uint32_t, uint32_t, Array<uint32_t>*) {}

void ZnCollectPlacements(Zones*, uint32_t, uint32_t, Array<ZnPlacement>*) {}
