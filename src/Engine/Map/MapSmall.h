#pragma once
// The small map chunks: "Map Parameters" (extent, flags, guid), "Mission"
// (mission point lists and the loading-screen camera), "Light" (static point
// lights), "VisData" (per-cell heights of the visibility step), "Collision"
// (2-D polygons, read only while path data is expanded) and "Locations"
// (two lists of marked positions). Every reader takes its bytes through the
// bounds-checked ByteReader and returns failure on a short payload or a
// wrong magic or version; the chunk loader then reports the chunk corrupt.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/Map/MapChunk.h"

struct Map;

// ---- Map Parameters

constexpr uint32_t MAP_PARAMS_MAGIC = 0x5943EEEFu;
constexpr uint32_t MAP_PARAMS_VERSION = 2;
constexpr uint32_t MAP_PARAMS_SIZE = 41;
constexpr uint32_t MAP_PARAM_FLAG_V3 = 0x20;  // parameter version 3 or more
// Tiles of the map grid.
constexpr float MAP_TILE_SIZE = 3072.0f;
constexpr float MAP_PARAMS_TILES_MAX = 4096.0f;

// The rectangle, flags and guid of the parameter chunk: 1 on success. The
// rectangle must be finite, not inverted and on the 3072-unit grid, at most
// MAP_PARAMS_TILES_MAX tiles from the origin.
uint32_t MapParamsImport(MapParams* params, const char16_t* name, uint32_t size,
                         const uint8_t* data);
// The default parameters for an extent {width, height}.
void MapParamsCreate(MapParams* params, const float extent[2]);
// The guid key of a map file name.
uint32_t MapParamsNameKey(const char16_t* name);
// The model engine's texture mode for the parameter version (1 from version 3).
uint32_t MapParamsGetModelMode(uint32_t paramFlags);

// ---- Mission

constexpr uint32_t MAP_MISSION_MAGIC = 0x40010020u;
constexpr uint32_t MAP_MISSION_VERSION = 10;

struct MissionPoint {
    float x, y, angle;
    uint32_t value;
};

struct MapMission {
    Array<MissionPoint> lists[3];
    float overviewEye[3];
    float overviewTarget[3];
};

void MapMissionCreate(MapMission* mission);
uint32_t MapMissionImport(MapMission* mission, uint32_t size, const uint8_t* data);
const MissionPoint* MapMissionGetPoint(uint32_t list, uint32_t index);
uint32_t MapMissionGetCount(uint32_t list);
void MapMissionGetCamera(float eye[3], float target[3]);

// ---- Light

constexpr uint32_t MAP_LIGHT_MAGIC = 0x4554494Cu;  // "LITE"
constexpr uint32_t MAP_LIGHT_VERSION = 2;

struct MapLight {
    float x, y, z;
    uint8_t color[3];
    float intensity;
    float range0, range1;
};

struct MapLightSet {
    Array<MapLight> lights{ArrayStep{9}};
    Array<HHandle> grLights{ArrayStep{64}};
};

MapLightSet* MapLightCreate();
MapLightSet* MapLightImport(uint32_t size, const uint8_t* data);
void MapLightFree(MapLightSet* set);

// ---- VisData

constexpr uint32_t MAP_VISDATA_MAGIC = 0x44534956u;  // "VISD"
constexpr uint32_t MAP_VISDATA_VERSION = 0;
constexpr uint32_t MAP_VISDATA_NO_TILE = 0xFFFFFFFFu;

struct MapVisData {
    uint32_t tilesAcross;
    uint32_t tilesDown;
    float heightBias;
    Array<uint8_t> data;
};

// One cell of the visibility step's tile (the height in the first word).
struct MapVisCell {
    float height;
    uint32_t word;
};

MapVisData* MapVisDataImport(const MapRect* rect, uint32_t size, const uint8_t* data);
void MapVisDataFree(MapVisData* vis);
// Merges the tile's heights into the 256 cells: 1 when the tile's record was
// read whole, 0 when the tile has none or its record is damaged (the cells
// then keep what they held before the damaged part).
uint32_t MapVisDataGetTile(const MapVisData* vis, const uint32_t tile[2], MapVisCell cells[256]);

// ---- Collision

constexpr uint32_t MAP_COLL_MAGIC = 0xFA9A8550u;
constexpr uint32_t MAP_COLL_VERSION = 0;

struct CollPoint {
    float x, y;
    uint32_t edgeFlags;
};

struct CollPolygon {
    uint32_t index;
    uint32_t pointCount;
    uint32_t firstPoint;  // index into CollSet::points
    uint32_t one;
};

struct CollSet {
    Array<CollPolygon> polygons{ArrayStep{64}};
    Array<CollPoint> points{ArrayStep{21}};
};

struct CollVertex {
    float x, y, z, w;
    uint32_t flags;
    uint16_t id;
    uint16_t pad;
};

CollSet* CollCreate();
// parse 0: an empty set without reading; 1: the polygons, or null.
CollSet* CollImport(uint32_t size, const uint8_t* data, uint32_t parse);
void CollFree(CollSet* set);
void CollGetPathEdges(const CollSet* set, Array<CollVertex>* vertices, Array<Vector2>* points);

// ---- Locations

constexpr uint32_t MAP_LOC_MAGIC = 0x090923F8u;
constexpr uint32_t MAP_LOC_VERSION = 0;

struct MapLocation {
    float x, y, size, angle;
};

struct MapLocations {
    Array<MapLocation> lists[2];
};

MapLocations* LocCreate();
MapLocations* LocImport(uint32_t size, const uint8_t* data);
void LocFree(MapLocations* locations);
// Packed (tags only, 11-byte records) to expanded (sized sections, 16-byte
// records): 1 on success.
uint32_t LocBloat(uint32_t size, const uint8_t* data, Array<uint8_t>* out);

// ---- Chunk handlers of these kinds (rows of the chunk table)

void MapParamsChunkCreate(const float extent[2], uint32_t form, uint32_t stage, MsProgress*, Map*);
uint32_t MapParamsChunkImport(uint32_t stage, const char16_t* name, uint32_t form, uint32_t size,
                              const uint8_t* data, const char16_t* deps, MsProgress*, Map*);
uint32_t MapParamsChunkBloat(uint32_t stage, uint32_t form, uint32_t size, const uint8_t* data,
                             const char16_t* deps, MapBloatContext*, MsProgress*,
                             Array<uint8_t>* out);
void MapMissionChunkCreate(const float extent[2], uint32_t form, uint32_t stage, MsProgress*, Map*);
uint32_t MapMissionChunkImport(uint32_t stage, const char16_t* name, uint32_t form, uint32_t size,
                               const uint8_t* data, const char16_t* deps, MsProgress*, Map*);
void MapLightChunkCreate(const float extent[2], uint32_t form, uint32_t stage, MsProgress*, Map*);
void MapLightChunkFree(uint32_t stage, Map*);
uint32_t MapLightChunkImport(uint32_t stage, const char16_t* name, uint32_t form, uint32_t size,
                             const uint8_t* data, const char16_t* deps, MsProgress*, Map*);
void MapVisDataChunkCreate(const float extent[2], uint32_t form, uint32_t stage, MsProgress*, Map*);
void MapVisDataChunkFree(uint32_t stage, Map*);
uint32_t MapVisDataChunkImport(uint32_t stage, const char16_t* name, uint32_t form, uint32_t size,
                               const uint8_t* data, const char16_t* deps, MsProgress*, Map*);
void MapCollChunkCreate(const float extent[2], uint32_t form, uint32_t stage, MsProgress*, Map*);
void MapCollChunkFree(uint32_t stage, Map*);
uint32_t MapCollChunkImport(uint32_t stage, const char16_t* name, uint32_t form, uint32_t size,
                            const uint8_t* data, const char16_t* deps, MsProgress*, Map*);
uint32_t MapCollChunkBloat(uint32_t stage, uint32_t form, uint32_t size, const uint8_t* data,
                           const char16_t* deps, MapBloatContext*, MsProgress*,
                           Array<uint8_t>* out);
void MapLocChunkCreate(const float extent[2], uint32_t form, uint32_t stage, MsProgress*, Map*);
void MapLocChunkFree(uint32_t stage, Map*);
uint32_t MapLocChunkImport(uint32_t stage, const char16_t* name, uint32_t form, uint32_t size,
                           const uint8_t* data, const char16_t* deps, MsProgress*, Map*);
uint32_t MapLocChunkBloat(uint32_t stage, uint32_t form, uint32_t size, const uint8_t* data,
                          const char16_t* deps, MapBloatContext*, MsProgress*, Array<uint8_t>* out);
