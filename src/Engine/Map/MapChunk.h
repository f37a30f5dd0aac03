#pragma once
// The map's chunk kinds, their handler table, the four map forms and the
// drivers that walk a form's chunk list: a default map, a map loaded from
// expanded data and the expansion ("bloat") of packed map data.
//
// A map file is a chunk file (Base/rtl/Riff.h) with one data chunk and
// optionally one dependency chunk per kind, keyed by stage and kind index.
// Every kind's row names four optional handlers; the loader passes over a
// kind without an import handler (a module not built yet) and the default
// map calls only the create handlers that exist. A kind's module fills its
// row in MapChunk.cpp.
//
// MsProgress is the nested progress meter that the drivers and the chunk
// handlers share: every chunk of a form takes an equal share of the range in
// force, and a handler may divide its share further with push and pop.

#include <cstdint>

#include "Base/rtl/Array.h"

struct Map;
struct Props;
struct Zones;
struct Terrain;
struct CollSet;

// Chunk kinds (index into the handler table; names as logged).
enum : uint32_t {
    MAP_CHUNK_HEADER = 0,
    MAP_CHUNK_EDITOR_OLD = 1,
    MAP_CHUNK_TERRAIN = 2,
    MAP_CHUNK_ZONES = 3,
    MAP_CHUNK_PROPS = 4,
    MAP_CHUNK_OBSOLETE_1 = 5,
    MAP_CHUNK_WATER = 6,
    MAP_CHUNK_MISSION = 7,
    MAP_CHUNK_PATH = 8,
    MAP_CHUNK_ENVIRONMENT = 9,
    MAP_CHUNK_LOCATIONS = 10,
    MAP_CHUNK_OBSOLETE_2 = 11,
    MAP_CHUNK_PARAMS = 12,
    MAP_CHUNK_EDITOR = 13,
    MAP_CHUNK_COLLISION = 14,
    MAP_CHUNK_LIGHT = 15,
    MAP_CHUNK_SHORE = 16,
    MAP_CHUNK_SIGHT = 17,
    MAP_CHUNK_SOUND = 18,
    MAP_CHUNK_CUBEMAP = 19,
    MAP_CHUNK_VISDATA = 20,
    MAP_CHUNK_OCCLUDERS = 21,
    MAP_CHUNK_PATHENGINE = 22,
    MAP_CHUNK_KIND_COUNT = 23,
};

// Map forms.
enum : uint32_t {
    MAP_FORM_CLIENT = 0,
    MAP_FORM_EDITOR = 1,
    MAP_FORM_SERVER = 2,
    MAP_FORM_EDITOR_BLOATED = 3,
    MAP_FORM_COUNT = 4,
};

// Processing stages of chunks (the key's top nibble).
enum : uint32_t {
    MAP_STAGE_RAW = 0,
    MAP_STAGE_STRIPPED = 1,
    MAP_STAGE_BLOATED = 2,
};

// Chunk file types of map files.
enum : uint32_t {
    MAP_RIFF_TYPE_SERVER = 1,
    MAP_RIFF_TYPE_CLIENT = 3,
};

// Header chunk payload.
constexpr uint32_t MAP_HEADER_MAGIC = 0x39871124u;
constexpr uint32_t MAP_HEADER_VERSION = 3;

// ---- Progress ----------------------------------------------------------------------

using MsProgressProc = void (*)(uint32_t flag, uint32_t context, float value);

struct MsProgressRange {
    float from, to;
};

struct MsProgress {
    MsProgressProc callback = nullptr;
    uint32_t context = 0;
    float current = 0.0f;
    float base = 0.0f;
    float lastReported = 0.0f;
    Array<MsProgressRange> ranges{ArrayStep{32}};
};

// Starts a meter over [0, 1] with the callback (or none).
void MsProgressInit(MsProgress* progress, MsProgressProc callback, uint32_t context);
// Opens [base, base + (b - a) x weight] inside the innermost range [a, b].
void MsProgressPush(MsProgress* progress, float weight);
// Closes the innermost range: base = current = its end; then notifies.
void MsProgressPop(MsProgress* progress);
// Hands current to the callback, when there is one.
void MsProgressNotify(MsProgress* progress);
// Back to the start of the innermost range, notifying.
void MsProgressRestart(MsProgress* progress);
void MsProgressFree(MsProgress* progress);

// ---- Expansion context -------------------------------------------------------------

struct MapRect {
    float minX, minY, maxX, maxY;
};

// The map's parameter words: extent, flags (top byte: parameter version) and
// guid.
struct MapParams {
    MapRect rect;
    uint32_t paramFlags;
    uint32_t guid[4];
};

// Scratch of one expansion: the first nine words have the layout of the map's
// parameter fields; the pointers are sub-objects imported from freshly
// expanded chunks, for the chunks that follow.
struct MapBloatContext {
    MapRect rect;
    uint32_t paramFlags;
    uint32_t guid[4];
    Props* props;
    Zones* zones;
    Terrain* terrain;
    CollSet* collision;
};

// ---- Handlers ----------------------------------------------------------------------

// Makes an empty or default sub-object sized to the extent {width, height}.
using MapChunkCreateProc = void (*)(const float extent[2], uint32_t form, uint32_t stage,
                                    MsProgress* progress, Map* map);
// Destroys the sub-object and clears its field.
using MapChunkFreeProc = void (*)(uint32_t stage, Map* map);
// Builds the sub-object from a chunk (size 0 and null data when only the
// dependency list exists; deps null when the list is empty): nonzero on
// success.
using MapChunkImportProc = uint32_t (*)(uint32_t stage, const char16_t* mapName, uint32_t form,
                                        uint32_t size, const uint8_t* data, const char16_t* deps,
                                        MsProgress* progress, Map* map);
// Writes the chunk expanded to the target stage into out: nonzero on success;
// success with nothing written copies the source unchanged.
using MapChunkBloatProc = uint32_t (*)(uint32_t stage, uint32_t form, uint32_t size,
                                       const uint8_t* data, const char16_t* deps,
                                       MapBloatContext* context, MsProgress* progress,
                                       Array<uint8_t>* out);

struct MapChunkHandler {
    MapChunkCreateProc create;
    MapChunkFreeProc free;
    MapChunkImportProc import;
    MapChunkBloatProc bloat;
    const char16_t* name;
};

// The row of a kind (< MAP_CHUNK_KIND_COUNT).
const MapChunkHandler* MapChunkGetHandler(uint32_t kind);

struct MapFormChunk {
    uint32_t kind;
    uint32_t variant;  // bit 0: the chunk has no dependency chunk
};

// The chunk list of a form (< MAP_FORM_COUNT), its stage read and riff type.
const MapFormChunk* MapFormGetChunks(uint32_t form, uint32_t* count);
uint32_t MapFormGetStage(uint32_t form);
uint32_t MapFormGetRiffType(uint32_t form);

// Chunk keys: data = stage << 28 | kind; dependencies = stage << 28 | 0x1000000 | kind.
uint32_t MapChunkKeyData(uint32_t stage, uint32_t kind);
uint32_t MapChunkKeyDeps(uint32_t stage, uint32_t kind);

// Names of stages ("Raw", "Stripped", "Bloated") and of chunk parts ("Data",
// "Dependencies") as logged.
const char* MapStageGetName(uint32_t stage);

// ---- Drivers -----------------------------------------------------------------------

// A map of the form with every kind created empty over the extent.
Map* MapCreateDefault(uint32_t form, const float extent[2], MsProgress* progress);
// A map from expanded data (stage of the form), or null with a log line.
Map* MapLoadData(uint32_t form, const char16_t* name, uint32_t size, const uint8_t* data,
                 MsProgress* progress);

// Renames one dependency while expanding: returns the new name (in buffer or
// elsewhere); null is a programming error.
using MapRenameProc = const char16_t* (*)(const char16_t* name, uint32_t capacity, char16_t* buffer,
                                          void* context);

// Expands data of stage - 1 (raw data when stage is 0) to the stage into out:
// 1 when every chunk succeeded (the riff written into out), else 0 (out kept).
// Between MapBloatKeepTerrain(1) and (0), an expansion keeps the terrain it
// imported for its own steps, and the next client load of the same expanded
// terrain chunk takes it over instead of importing it again; (0) destroys a
// kept terrain no load took.
void MapBloatKeepTerrain(uint32_t on);
uint32_t MapBloatData(const char16_t* name, uint32_t size, const uint8_t* data, uint32_t form,
                      uint32_t stage, MsProgress* progress, Array<uint8_t>* out,
                      MapRenameProc rename, void* renameContext);

// Frees the map's sub-objects (the form's free handlers in reverse order) and
// the record.
void MapFree(Map* map);

// The map name as logged: "%#08x" of an archive name's file id, else the
// name in 8-bit form; buffer of at least 64 characters.
const char* MapFormatName(const char16_t* name, char* buffer, uint32_t capacity);
