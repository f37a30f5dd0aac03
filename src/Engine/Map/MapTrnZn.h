#pragma once
// The terrain and zone calls that the map makes: its "Terrain" and "Zones"
// chunk handlers, its per-frame steps and its drawing. The terrain and zone
// modules install their functions at their init (MapTrnZnSetCalls); a null
// slot means no terrain (flat ground at height 0) or no zones, and the map
// skips the call. Tests install recording stand-ins.
//
// Terrain and Zones are the modules' own records; the map keeps them as
// opaque pointers in its terrain and zones fields.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/Map/MapChunk.h"
#include "Engine/Map/TrnMap.h"

struct Terrain;
struct Zones;
struct ZnPlacement;

struct MapTrnZnCalls {
    // ---- Terrain: life cycle inside the "Terrain" chunk
    // A flat terrain for a map without terrain data; never null.
    Terrain* (*trnCreate)(const float rect[4], uint32_t paramFlags);
    // A terrain from the expanded chunk (textureNames: the chunk's dependency
    // list, possibly empty), or null on damaged data.
    Terrain* (*trnDataImport)(const float rect[4], uint32_t paramFlags, uint32_t size,
                              const uint8_t* data, const char16_t* textureNames,
                              MsProgress* progress);
    // Appends the expanded form of a packed chunk to out: 1, or 0 on failure.
    uint32_t (*trnDataBloat)(const float rect[4], uint32_t size, const uint8_t* data,
                             MsProgress* progress, Array<uint8_t>& out);
    void (*trnDestroy)(Terrain* terrain);

    // ---- Terrain: per frame
    void (*trnUpdate)(Terrain* terrain, const Vector3* eye, const Vector3* target, uint32_t flag);
    // Appends the terrain's graphics models for the main (0) or reflected (1) pass.
    void (*trnDraw)(Terrain* terrain, uint32_t reflected, Array<HHandle>* models);
    // Hands the environment's light (opaque record) and sun direction to the terrain.
    void (*trnSetLight)(Terrain* terrain, const void* light, const Vector3* sunDirection);
    // Drawing range 3000, 5000 or 5000000 units for modes 0, 1, 2.
    void (*trnSetRangeMode)(Terrain* terrain, uint32_t mode);
    void (*trnSetDisplay)(Terrain* terrain, uint32_t shown);
    // The texture laid over the terrain, and whether it shows.
    void (*trnSetOverlayTexture)(Terrain* terrain, HHandle texture);
    void (*trnShowOverlay)(Terrain* terrain, uint32_t shown);
    void (*trnToggleDisplay)(Terrain* terrain);
    // The terrain's colour table (RGB 565 per texture id) and its length.
    const uint16_t* (*trnTextureColors)(Terrain* terrain, uint32_t* count);
    // Ground decals: a disc {x, y, radius} or a quadrilateral projected onto
    // the terrain into *geometry, renewed only when its hash changes.
    void (*trnBuildDecalCircle)(Terrain* terrain, const float circle[3], HHandle* geometry,
                                uint32_t* hash, uint32_t* changed);
    void (*trnBuildDecalQuad)(Terrain* terrain, const Vector2 corners[4], HHandle* geometry,
                              uint32_t* hash, uint32_t* changed);

    // ---- Terrain: queries
    // {x, y, radius} -> altitude (z down) and normal (or null): nonzero when found.
    uint32_t (*trnQueryAltitude)(Terrain* terrain, const float query[3], float* altitude,
                                 Vector3* normal);
    // The terrain's height samples and its per-sample texture bytes, for
    // the map's grid walks (Terrain grids, TrnMap.h).
    const MapCellGrid* (*trnHeightGrid)(const Terrain* terrain);
    const MapCellGridBytes* (*trnCellGrid)(const Terrain* terrain);
    // The ray from origin along the unit direction: shortens *distance
    // (limited to 40000) to the first terrain hit, nonzero on a hit.
    uint32_t (*trnIntersectRay)(Terrain* terrain, const Vector3* origin, const Vector3* direction,
                                float* distance);
    // Unit ground normal at {x, y}.
    void (*trnQueryNormal)(Terrain* terrain, const float point[2], Vector3* normal);
    // The ground's profile as drawn from start to end {x, y}: 1 when traced.
    uint32_t (*trnQueryLine)(Terrain* terrain, const float start[2], const float end[2],
                             Array<Vector3>* points);
    // The walk grid that the path bloat floods: size {width, height} in
    // vertices 96 units apart from (min x, max y), one word (an f32 height)
    // each, row-major toward smaller y. Null: flat ground at height 0.
    void (*trnGetWalkGrid)(Terrain* terrain, uint32_t size[2], Array<uint32_t>* words);

    // ---- Terrain preferences (kind 1 < 4, kind 2 < 5), and applying them
    uint32_t (*trnPrefGet)(uint32_t kind);
    void (*trnPrefSet)(uint32_t kind, uint32_t value);
    void (*trnPrefApply)(Terrain* terrain);

    // ---- Zones: life cycle inside the "Zones" chunk
    Zones* (*znCreate)(const MapRect* rect, uint32_t form);
    // nameCursor walks the map's list of model file names (one name per variant).
    Zones* (*znImport)(const MapRect* rect, uint32_t form, uint32_t size, const uint8_t* data,
                       const char16_t** nameCursor);
    uint32_t (*znBloat)(const MapRect* rect, uint32_t form, uint32_t size, const uint8_t* data,
                        Array<uint8_t>* out);
    void (*znDestroy)(Zones* zones);
    void (*znSetTerrain)(Zones* zones, Terrain* terrain);
    void (*znSetEnvironment)(Zones* zones, void* environment);

    // ---- Zones: per frame
    void (*znSetCamera)(Zones* zones, const Vector3* eye, const Vector3* target);
    void (*znRender)(Zones* zones, uint32_t pass, float elapsed, float rate, uint32_t frame,
                     Array<HHandle>* models);
    void (*znEnableOcclusionFade)(Zones* zones, uint32_t enable);

    // ---- Zones: placed objects
    // Appends the placed-object records (48 bytes each: 12 words) of a kind
    // below 5; the path bloat's obstacles ask for kind 2, option 1.
    void (*znGetObjects)(Zones* zones, uint32_t kind, uint32_t option, Array<uint32_t>* words);
    // The same placements as records with their model file names (valid
    // while the zones live); the sight build asks for kind 1, option 1.
    void (*znGetPlacements)(Zones* zones, uint32_t kind, uint32_t option,
                            Array<ZnPlacement>* placements);
};

// Installs calls: every non-null slot of calls replaces the slot in force, so
// the terrain and the zone modules each install their own half. Null resets
// the whole table (tests, shutdown).
void MapTrnZnSetCalls(const MapTrnZnCalls* calls);
// The table in force.
const MapTrnZnCalls& MapTrnZnGetCalls();
