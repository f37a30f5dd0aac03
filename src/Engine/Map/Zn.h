#pragma once
// Zones: the map's polygons on the ground that grow generated plants, rocks
// and groundcover. A Zones object holds the zone definitions (what grows
// where, how densely, at what size), the models those definitions name, the
// zones themselves with their inside tests and coverage, and the camera-
// following grids of generated items. The items of a cell are generated
// from the cell's coordinates, so the same cell always yields the same
// items; cells that leave the camera's window are released.
//
//   Zones* z = ZnImport(&rect, form, size, data, &names);  // expanded chunk
//   ZnSetTerrain(z, terrain);
//   ZnSetCamera(z, &eye, &target);                          // each frame
//   ZnRender(z, 0, elapsed, rate, frame, &drawList);
//   ZnDestroy(z);
//
// The chunk bytes are outside input: damaged data makes ZnImport and
// ZnBloat return 0 (with a log line), never an assertion.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/Map/MapChunk.h"

struct Zones;
struct Terrain;

constexpr uint32_t ZN_MAGIC = 0x59220320u;
constexpr uint32_t ZN_VERSION = 10;
constexpr uint32_t ZN_LEVELS = 5;
constexpr uint32_t ZN_MAX_POINTS = 100;

// One generated obstacle of ZnCollectPlacements (12 words).
struct ZnPlacement {
    const char16_t* name;
    float x, y, z;
    float forward[3];
    float up[3];
    float radius;
    float scale;
};
static_assert(sizeof(ZnPlacement) == 48 || sizeof(void*) != 4, "12 words");

Zones* ZnCreate(const MapRect* rect, uint32_t form);
// The expanded chunk; nameCursor walks the map's list of model file names
// (zero-terminated names, an empty name ends the list), one per variant.
Zones* ZnImport(const MapRect* rect, uint32_t form, uint32_t size, const uint8_t* data,
                const char16_t** nameCursor);
void ZnDestroy(Zones* zones);
void ZnSetEnvironment(Zones* zones, void* environment);
void ZnSetTerrain(Zones* zones, Terrain* terrain);
// Appends the expanded form of a packed chunk to out: 1, or 0 on damaged data.
uint32_t ZnBloat(const MapRect* rect, uint32_t form, uint32_t size, const uint8_t* data,
                 Array<uint8_t>* out);
void ZnSetCamera(Zones* zones, const Vector3* eye, const Vector3* target);
void ZnRender(Zones* zones, uint32_t pass, float elapsed, float rate, uint32_t frame,
              Array<HHandle>* out);
void ZnEnableOcclusionFade(Zones* zones, uint32_t enable);
// The items of the whole map from firstLevel (< 5) up, without models.
void ZnCollectPlacements(Zones* zones, uint32_t firstLevel, uint32_t skipSizeless,
                         Array<ZnPlacement>* out);

// Appends the placements of ZnCollectPlacements as records of 12 words
// (model name word 0, then the eleven floats' bits); kind below 5.
void ZnGetObjects(Zones* zones, uint32_t kind, uint32_t option, Array<uint32_t>* words);
