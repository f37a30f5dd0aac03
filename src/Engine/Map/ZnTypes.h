#pragma once
// The records of the zones modules: definitions, model records, zones with
// their inside trees and coverage, and the camera-following item grids.
// Shared by the Zn*.cpp files only.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Partition.h"
#include "Base/rtl/Random.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/Map/Zn.h"

// ---- Definitions ------------------------------------------------------------------

struct ZoneModelEntry {
    uint32_t level;
    uint32_t fadeBand;
    float fadeStart;
    float radius;
    float clearance;
    float density;
    float scaleSpread;
    uint32_t pattern;
    uint32_t variantCount;
    uint32_t firstVariant;  // index into the definition's variant arrays
};

struct ZoneDef {
    uint32_t id = 0;
    uint32_t refCount = 0;
    Array<ZoneModelEntry> entries;
    Array<float> weights;
    Array<uint32_t> flags;
    Array<char16_t> nameChars;  // the variants' names, zero-terminated
    Array<uint32_t> nameStart;  // first character of each name
    Array<void*> records;       // ZoneModel or ZoneSprite, resolved on first use
    Array<float> impostorDistances;
    const char16_t* Name(uint32_t variant) const { return nameChars.Data() + nameStart[variant]; }
};

struct ZnDefSet {
    Array<ZoneDef*> defs{ArrayStep{64}};
    Array<uint32_t> freeIds{ArrayStep{64}};
    uint32_t constructed = 0;
};

// The largest definition id a chunk may use: ids index an array.
constexpr uint32_t ZN_MAX_DEF_ID = 65535;

// The fields of one definition as stored (arrays of M entries and V variants).
struct ZnDefFields {
    uint32_t id, m, v;
    const uint32_t* fadeBand;
    const float* radius;
    const float* clearance;
    const float* density;
    const float* scaleSpread;
    const uint8_t* pattern;
    const uint32_t* variantCount;
    const float* weights;
    const uint32_t* flags;
    const char16_t* const* names;  // V names
};

void ZnDefSetConstruct(ZnDefSet* set);
void ZnDefSetDestroy(ZnDefSet* set);
void ZnDefSetPurge(ZnDefSet* set);
// Null (logged) when the fields break the rules of a definition.
ZoneDef* ZnDefCreate(ZnDefSet* set, const ZnDefFields& f);
void ZnDefAddRef(ZoneDef* def);
void ZnDefRelease(ZoneDef* def);
ZoneDef* ZnDefSetFind(const ZnDefSet* set, uint32_t id);
void ZnDefSetListSprites(const ZnDefSet* set, uint32_t onlyInUse, Array<const char16_t*>* out);
// Level and fade start derived from radius and fade band.
uint32_t ZnDefLevel(float radius);
float ZnDefFadeStart(uint32_t level, uint32_t fadeBand);

// ---- Model and sprite records ----------------------------------------------------

// Names compared without the letter case of A to Z.
std::u16string ZnFoldName(const char16_t* name);

struct ZoneSprite {
    std::u16string name;
    uint32_t slot, width, height;
};

struct ZoneModel {
    std::u16string name;
    float radius = 0.0f;
    float height = 0.0f;
    float viewDistance = 3000.0f;
    uint32_t exempt = 0;
};

struct ZnModelSet {
    Array<ZoneSprite*> sprites;
    std::unordered_map<std::u16string, ZoneSprite*> spriteByName;
    std::unordered_map<std::u16string, ZoneModel*> models;
};

void ZnModelSetConstruct(ZnModelSet* set);
void ZnModelSetDestroy(ZnModelSet* set);
void ZnModelSetSetSprites(ZnModelSet* set, uint32_t n, const char16_t* const* names,
                          const uint32_t (*sizes)[2]);
ZoneSprite* ZnModelSetFindSprite(ZnModelSet* set, const char16_t* name);
ZoneModel* ZnModelSetGetModel(ZnModelSet* set, const char16_t* name);
// A shape of a model's collision data: kind 0 bounding cylinder (a radius,
// b height), kind 1 collision cylinder.
struct ZnShape {
    uint32_t kind;
    float a, b, c;
};
// The model record's size fields from its shapes and collision flags word.
void ZnModelApplyShapes(ZoneModel* model, const ZnShape* shapes, uint32_t count, uint32_t flags);

// ---- Zones ------------------------------------------------------------------------

constexpr uint32_t ZN_NONE = 0xFFFFFFFFu;
constexpr float ZN_COVER_CELL = 192.0f;

struct ZnBspNode {
    float ox, oy, dx, dy;
    uint32_t front, back;
};

struct Zone {
    uint32_t coverageOffset = 0;
    int32_t coverageRect[4] = {};
    uint32_t bspRoot = 0;
    ZoneDef* def = nullptr;
    uint32_t defId = 0;  // as stored (bloat keeps it aside)
    PartitionRecord part;
    uint32_t queryStamp = ZN_NONE;
    uint32_t seed = 0;
    float altitude = 0.0f;
    uint32_t pointCount = 0;
    uint32_t firstPoint = 0;
};

struct ZnSegItem {
    uint32_t node;
    float ox, oy, dx, dy;
};

struct ZoneMap;
struct ZnModelSet;

struct ZoneSet {
    Array<uint8_t> coverage{ArrayStep{16384}};
    Array<ZnBspNode> nodes{ArrayStep{16384}};
    void* environment = nullptr;
    CPartition* partition = nullptr;
    Array<ZnPlacement>* collect = nullptr;
    uint32_t skipSizeless = 0;
    std::unordered_map<uint64_t, uint32_t> visited;  // (level, cell) keys collected
    uint32_t queryStamp = 0;
    Array<uint32_t> bspStack{ArrayStep{64}};
    Array<ZnSegItem> segStack{ArrayStep{64}};
    Array<Zone*> found{ArrayStep{64}};
    Terrain* terrain = nullptr;
    Array<Vector2> points{ArrayStep{16384}};
    Array<Zone*> zones{ArrayStep{64}};
    // The other parts of the owning object.
    ZnDefSet* defs = nullptr;
    ZnModelSet* models = nullptr;
    ZoneMap* map = nullptr;
    float rect[4] = {};  // left, top, right, bottom
};

void ZnZoneSetConstruct(ZoneSet* set, const MapRect* rect, uint32_t create);
void ZnZoneSetDestroy(ZoneSet* set);
void ZnZoneSetClear(ZoneSet* set);
void ZnZoneSetTrim(ZoneSet* set);
// coverageOffset ZN_NONE: the rectangle and raster are computed. The caller
// has checked the points (3 to 100, finite) and that defId names a slot.
Zone* ZnZoneCreate(ZoneSet* set, uint32_t defId, uint32_t n, const Vector2* points, uint32_t seed,
                   float altitude, uint32_t coverageOffset, const int32_t rect[4]);
void ZnZonePlace(ZoneSet* set, Zone* zone);
uint32_t ZnZoneContains(const ZoneSet* set, const Zone* zone, const float point[2]);
uint32_t ZnZoneContainsCircle(ZoneSet* set, const Zone* zone, const float centre[2], float radius);
uint32_t ZnZoneClassifySegment(ZoneSet* set, const Zone* zone, const float seg[4],
                               uint32_t* whollyInside);
// The 2-bit coverage of cell (x, y) of the zone's raster (192-unit cells).
uint32_t ZnZoneCoverageAt(const ZoneSet* set, const Zone* zone, int32_t x, int32_t y);

// ---- Item grids ---------------------------------------------------------------------

struct ZoneItem {
    HHandle model;  // the model of an item of levels 1 to 4
    uint32_t slot;  // level 0: the sprite's atlas slot; a free run: the next free run
    uint8_t level;
    uint8_t variant;
    float x, y, z;
    float forward[3];
    float up[3];
    float timer;
    float alpha;
    const ZoneModelEntry* entry;
    const ZoneDef* def;
    uint32_t stamp;
};

struct ZoneLevelGrid {
    int32_t window[4] = {};
    int32_t bounds[4] = {};
    Array<uint32_t> cells;
    uint32_t width = 0, height = 0;
    int32_t originX = 0, originY = 0;
    uint32_t offsetX = 0, offsetY = 0;
};

// An atlas slot of a level-0 sprite: its geometry and texture rows
// (u' = uRow . (u, v, 1), v' likewise).
struct ZoneSpriteSlot {
    HHandle geometry;
    float uRow[3];
    float vRow[3];
    uint32_t flags;
};

// One block of 4 x 4 level-0 cells drawn as one model.
struct ZoneCluster {
    float centreX, centreY;
    float height;
    float offsetX, offsetY;
    HHandle model;
    uint8_t alpha;
    uint8_t flags;
};

struct ZoneMap {
    float rect[4] = {};
    uint32_t form = 0;
    ZoneLevelGrid levels[ZN_LEVELS];
    Vector3 eye = {}, target = {}, direction = {};
    float distance = 0.0f;
    Array<ZoneItem> pools[ZN_LEVELS];  // group sizes 1 to 5
    uint32_t freeHead[ZN_LEVELS] = {ZN_NONE, ZN_NONE, ZN_NONE, ZN_NONE, ZN_NONE};
    uint32_t dirty = 1;
    uint32_t occlusionOff = 0;
    float phase = 0.0f;
    // The shader material's state: 1 try once, 2 works, 0 fixed-function only.
    uint32_t materialFlags = 1;
    uint32_t afsConst = 0xFFFFFFFFu;  // the id of "znAfs", looked up once
    Array<ZoneItem*> visible[2]{Array<ZoneItem*>(ArrayStep{64}), Array<ZoneItem*>(ArrayStep{64})};
    Array<ZoneSpriteSlot> slots{ArrayStep{8}};  // by sprite record slot, 0 unused
    HHandle atlas = nullptr;
    Array<ZoneCluster> clusters;  // (width / 4) x (height / 4) of level 0
    Array<ZoneItem*> clusterScratch{ArrayStep{64}};
    Array<ZoneCluster*> visibleClusters[2]{Array<ZoneCluster*>(ArrayStep{64}),
                                           Array<ZoneCluster*>(ArrayStep{64})};
    uint32_t created = 0;
    ZoneSet* set = nullptr;
};

// Per-level sizes: the window half size in cells and the drawing radius.
extern const uint32_t kZnGridSize[ZN_LEVELS];
float ZnLevelRadius(uint32_t level);
float ZnLevelCellSize(uint32_t level);

void ZnZoneMapConstruct(ZoneMap* map, const MapRect* rect, uint32_t form, uint32_t create);
void ZnZoneMapDestroy(ZoneMap* map);
void ZnZoneMapRefresh(ZoneMap* map);
void ZnZoneMapStoreCell(ZoneMap* map, uint32_t level, const int32_t cell[2], uint32_t count,
                        const uint32_t used[5], const ZoneItem* items);
// 0 when the cell is outside the window or empty.
uint32_t ZnZoneMapGetCell(const ZoneMap* map, uint32_t level, const int32_t cell[2],
                          uint32_t* count, ZoneItem** first, uint32_t* used);
// Window moves: release and populate.
void ZnZoneMapMoveWindow(ZoneMap* map, uint32_t level, int32_t ax, int32_t ay);
void ZnZoneMapReleaseRect(ZoneMap* map, uint32_t level, const int32_t r[4]);
void ZnZoneMapPopulateRect(ZoneMap* map, uint32_t level, const int32_t r[4]);

// ---- Groundcover clusters ----------------------------------------------------------

// Packs textures (sizes in texels) into a power-of-two atlas: positions and
// atlas size; 0 (logged, all at (0, 0), 2048 x 2048) when they do not fit.
uint32_t ZnAtlasPack(uint32_t n, const uint32_t (*sizes)[2], uint32_t (*positions)[2],
                     uint32_t atlas[2]);
void ZnAtlasBuild(Zones* zones);
void ZnClusterBuild(ZoneMap* map, int32_t bx, int32_t by);
void ZnClusterRelease(ZoneMap* map, const int32_t r[4]);
void ZnClustersReleaseAll(ZoneMap* map);
void ZnClusterFade(ZoneMap* map, ZoneCluster* cluster);
// The cluster material for the atlas and a light texture (or 0): the shader
// images or programs where the device has them and there is light, else the
// fixed-function one; sets the cluster flags' bits 1 (sway) and 2 (shader).
HHandle ZnClusterMaterial(ZoneMap* map, HHandle light, bool animated, uint8_t* flags);
// A shader cluster's light texture coordinates for this frame's view: its
// 3072-unit terrain chunk spans the texture.
void ZnClusterTexMove(ZoneCluster* cluster);
// Advances the sway's phase and publishes "znAfs".
void ZnAnimate(ZoneMap* map, float elapsed, float rate);
// The visible cluster lists from the visibility bits around tile (tx, ty).
void ZnClusterVisible(ZoneMap* map, int32_t tx, int32_t ty);

// ---- Population -----------------------------------------------------------------------

uint32_t ZnCellSeed(int32_t cx, int32_t cy, uint32_t level, uint32_t zoneSeed);
float ZnNoise(int32_t px, int32_t py, float scale);
void ZnPopulateCell(ZoneSet* set, uint32_t level, const int32_t cell[2]);
uint32_t ZnCellCoverage(const ZoneSet* set, const Zone* zone, uint32_t level,
                        const int32_t cell[2]);
uint32_t ZnTestGround(ZoneSet* set, const float p[2], float radius, float altitude, uint32_t flags,
                      Vector3* normal);
void ZnOrient(ZoneSet* set, float x, float y, float angle, const Vector3* normal, uint32_t flags,
              float forward[3], float up[3]);

// ---- The object ---------------------------------------------------------------------------

struct Zones {
    ZnDefSet defs;
    ZnModelSet models;
    ZoneMap map;
    ZoneSet set;
};
