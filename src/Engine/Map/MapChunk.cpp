// The map's chunk table, its forms and the drivers that walk them.
#include "Engine/Map/MapChunk.h"

#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Riff.h"
#include "Base/rtl/Str.h"
#include "Engine/Map/Env.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapCube.h"
#include "Engine/Map/MapOcc.h"
#include "Engine/Map/MapOverlay.h"
#include "Engine/Map/MapPe.h"
#include "Engine/Map/MapProp.h"
#include "Engine/Map/MapSight.h"
#include "Engine/Map/MapSection.h"
#include "Engine/Map/MapShore.h"
#include "Engine/Map/MapSmall.h"
#include "Engine/Map/MapSound.h"
#include "Engine/Map/MapWater.h"
#include "Engine/Map/PathMapChunk.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnData.h"
#include "Engine/Map/Zn.h"
#include "client/core/EvtApi.h"

namespace {

// ---- Header ------------------------------------------------------------------------

uint32_t pHeaderImport(uint32_t, const char16_t*, uint32_t, uint32_t size, const uint8_t* data,
                       const char16_t*, MsProgress*, Map*) {
    // Both words are read before Ok is checked, so a chunk too short for the two is refused by one
    // test. The version is compared after the magic, so its message appears just for data that
    // carries the right magic.
    ByteReader r(data, size);
    uint32_t magic = r.U32();
    uint32_t version = r.U32();
    if (!r.Ok() || magic != MAP_HEADER_MAGIC) return 0;
    if (version != MAP_HEADER_VERSION) {
        LogPrintfA(kLogError, "Map incorrect header version (found %u, expected %u)", version,
                   MAP_HEADER_VERSION);
        return 0;
    }
    return 1;
}

// ---- Terrain and Zones ----------------------------------------------------------

const float* pRect(const MapRect& rect) { return &rect.minX; }

void pAttachTerrain(Zones* zones, Terrain* terrain) {
    // Zones and terrain can be joined once both exist. Each chunk list that has both puts zones
    // first, which is why the joining is done from the terrain handlers and not from the zone
    // handlers.
    if (zones && terrain) ZnSetTerrain(zones, terrain);
}

// The extent argument is ignored and map->rect is used, so the parameters chunk has to be handled
// before this one.
void pTerrainCreate(const float*, uint32_t form, uint32_t, MsProgress*, Map* map) {
    ASSERTMSG(form == MAP_FORM_CLIENT, "Client cannot create server maps");
    ASSERT(map->terrain == nullptr);
    // A map without terrain data gets flat ground (none when its rectangle cannot hold one).
    map->terrain = TrnCreate(pRect(map->rect), map->paramFlags);
    pAttachTerrain(map->zones, map->terrain);
}

// The terrain an expansion imported, with the chunk and texture names it
// came from, kept for the load that follows (MapBloatKeepTerrain).
struct KeptTerrain {
    uint32_t keep = 0;
    Terrain* terrain = nullptr;
    // The bytes and names are recorded by pTerrainBloat while the terrain still belongs to the
    // expansion's context. MapBloatData moves the terrain in at its end, so for a while these are
    // filled and terrain is null.
    Array<uint8_t> chunk;
    Array<char16_t> names;
};
KeptTerrain& pKept() {
    static KeptTerrain k;
    return k;
}

// Null and empty lists both come out as a single zero, so they compare as equal in pTakeKept. The
// names "a" and "bc" give six units: a, 0, b, c, 0, 0.
void pNames(const char16_t* deps, Array<char16_t>* out) {
    out->SetCount(0);
    // A list of strings ended by an empty one.
    for (const char16_t* n = deps; n && *n;) {
        while (*n) out->Append(*n++);
        out->Append(*n++);
    }
    out->Append(0);
}

// The keep flag is left alone, because pTerrainBloat clears old contents through this while
// keeping is switched on.
void pDropKept() {
    KeptTerrain& k = pKept();
    if (k.terrain) TrnDestroy(k.terrain);
    k.terrain = nullptr;
    k.chunk.Free();
    k.names.Free();
}

// The kept terrain when it was imported from these bytes and names.
Terrain* pTakeKept(uint32_t size, const uint8_t* data, const char16_t* deps) {
    KeptTerrain& k = pKept();
    // The sizes are compared first, so memcmp stays within both buffers, and a size of 0 skips it
    // because data may then be null.
    if (!k.terrain || k.chunk.Count() != size || (size && std::memcmp(k.chunk.Data(), data, size)))
        return nullptr;
    Array<char16_t> names;
    pNames(deps, &names);
    if (names.Count() != k.names.Count() ||
        std::memcmp(names.Data(), k.names.Data(), names.Bytes()) != 0)
        return nullptr;
    // The caller becomes the owner. Clearing the pointer keeps a later pDropKept from destroying a
    // terrain that a map now uses.
    Terrain* t = k.terrain;
    k.terrain = nullptr;
    k.chunk.Free();
    k.names.Free();
    return t;
}

uint32_t pTerrainImport(uint32_t stage, const char16_t*, uint32_t form, uint32_t size,
                        const uint8_t* data, const char16_t* deps, MsProgress* progress, Map* map) {
    ASSERT(stage == MAP_STAGE_BLOATED);
    ASSERTMSG(form != MAP_FORM_SERVER, "Clients cannot create server maps");
    if (form != MAP_FORM_CLIENT) return 0;
    ASSERT(map->terrain == nullptr);
    static const char16_t kNoNames[1] = {0};
    // When the file was expanded just before this load, the import has already been done once and
    // its result is taken over. Different bytes or names give null, and the terrain is imported
    // from the chunk.
    map->terrain = pTakeKept(size, data, deps);
    if (!map->terrain)
        map->terrain = TrnDataImport(pRect(map->rect), map->paramFlags, size, data,
                                     deps ? deps : kNoNames, progress);
    // On failure map->terrain is null, so nothing is left over. That matters because pFreeParts is
    // called for the chunks before the failing one and does not reach this kind.
    if (!map->terrain) return 0;
    pAttachTerrain(map->zones, map->terrain);
    return 1;
}

void pTerrainFree(uint32_t, Map* map) {
    if (map->terrain) TrnDestroy(map->terrain);
    map->terrain = nullptr;
}

uint32_t pTerrainBloat(uint32_t stage, uint32_t form, uint32_t size, const uint8_t* data,
                       const char16_t* deps, MapBloatContext* context, MsProgress* progress,
                       Array<uint8_t>* out) {
    // Returning success with nothing written makes MapBloatData copy the source chunk unchanged
    // into the new stage.
    if (stage != MAP_STAGE_BLOATED) return 1;
    ASSERTMSG(form == MAP_FORM_CLIENT || form == MAP_FORM_EDITOR_BLOATED,
              "Clients cannot bloat server maps");
    // The first half of this chunk's progress is the expansion and the second half the import of
    // its result. The pop comes before the failure return so that pushes and pops stay paired.
    MsProgressPush(progress, 0.5f);
    uint32_t ok = TrnDataBloat(pRect(context->rect), size, data, progress, *out);
    MsProgressPop(progress);
    if (!ok) return 0;
    MsProgressPush(progress, 0.5f);
    // Importing the fresh output also tests it: an expansion that cannot be imported fails here
    // instead of being written to the file. The terrain stays in the context until MapBloatData
    // keeps or destroys it.
    if (context->terrain == nullptr) {
        static const char16_t kNoNames[1] = {0};
        context->terrain = TrnDataImport(pRect(context->rect), context->paramFlags, out->Count(),
                                         out->Data(), deps ? deps : kNoNames, progress);
        if (!context->terrain) ok = 0;
        pAttachTerrain(context->zones, context->terrain);
        if (context->terrain && pKept().keep) {
            pDropKept();
            pKept().chunk.Append(out->Data(), out->Count());
            pNames(deps, &pKept().names);
        }
    }
    MsProgressPop(progress);
    return ok;
}

void pZonesCreate(const float*, uint32_t form, uint32_t, MsProgress*, Map* map) {
    ASSERT(map->zones == nullptr);
    LogPrintfA(kLogPerf, "Map: no Zones chunk, the map has no zones");
    map->zones = ZnCreate(&map->rect, form);
    ASSERT(map->zones != nullptr);
}

uint32_t pZonesImport(uint32_t stage, const char16_t*, uint32_t form, uint32_t size,
                      const uint8_t* data, const char16_t* deps, MsProgress*, Map* map) {
    ASSERT(stage == MAP_STAGE_BLOATED);
    ASSERT(map->zones == nullptr);
    // ZnImport takes the address of the name pointer, so it gets a local copy and deps itself
    // stays as it was.
    const char16_t* cursor = deps;
    map->zones = ZnImport(&map->rect, form, size, data, &cursor);
    // Damaged zone data costs the map its plants, not the map itself.
    if (!map->zones)
        LogPrintfA(kLogError, "Map: the Zones chunk was refused, the map has no zones");
    // Success is returned even when the zones were refused, so map->zones can be null in a loaded
    // map, and code that uses it has to test for that.
    return 1;
}

void pZonesFree(uint32_t, Map* map) {
    if (map->zones) ZnDestroy(map->zones);
    map->zones = nullptr;
}

uint32_t pZonesBloat(uint32_t stage, uint32_t form, uint32_t size, const uint8_t* data,
                     const char16_t* deps, MapBloatContext* context, MsProgress*,
                     Array<uint8_t>* out) {
    if (stage != MAP_STAGE_BLOATED) return 1;
    // The start of this chunk's output is remembered so that a refused expansion can be cut back
    // to it. When the buffer began empty, the driver then finds it empty and copies the source
    // chunk as it is.
    const uint32_t at = out->Count();
    if (!ZnBloat(&context->rect, form, size, data, out)) {
        // Refused zone data is kept as it came; its import refuses it again
        // and the map loads without zones.
        out->SetCount(at);
        LogPrintfA(kLogError, "Map: the Zones chunk was refused, the map has no zones");
        return 1;
    }
    // The expanded zones are imported for the context when it has none yet. A refusal at this
    // point is logged but does not fail the expansion.
    if (context->zones) return 1;
    const char16_t* cursor = deps;
    context->zones = ZnImport(&context->rect, form, out->Count() - at, out->Data() + at, &cursor);
    if (!context->zones)
        LogPrintfA(kLogError, "Map: the Zones chunk was refused, the map has no zones");
    return 1;
}

// ---- The table ---------------------------------------------------------------------

const MapChunkHandler kHandlers[MAP_CHUNK_KIND_COUNT] = {
    {nullptr, nullptr, pHeaderImport, nullptr, u"Header"},
    {nullptr, nullptr, nullptr, nullptr, u"Editor (old)"},
    {pTerrainCreate, pTerrainFree, pTerrainImport, pTerrainBloat, u"Terrain"},
    {pZonesCreate, pZonesFree, pZonesImport, pZonesBloat, u"Zones"},
    {PropsChunkCreate, PropsChunkFree, PropsChunkImport, PropsChunkBloat, u"Props"},
    {nullptr, nullptr, nullptr, nullptr, u"Obsolete (1)"},
    {WaterChunkCreate, WaterChunkFree, WaterChunkImport, nullptr, u"Water"},
    {MapMissionChunkCreate, nullptr, MapMissionChunkImport, nullptr, u"Mission"},
    {PathChunkCreate, PathChunkFree, PathChunkImport, PathChunkBloat, u"Path"},
    {EnvChunkCreate, EnvChunkFree, EnvChunkImport, nullptr, u"Environment"},
    {MapLocChunkCreate, MapLocChunkFree, MapLocChunkImport, MapLocChunkBloat, u"Locations"},
    {nullptr, nullptr, nullptr, nullptr, u"Obsolete (2)"},
    {MapParamsChunkCreate, nullptr, MapParamsChunkImport, MapParamsChunkBloat, u"Map Parameters"},
    {nullptr, nullptr, nullptr, nullptr, u"Editor"},
    {MapCollChunkCreate, MapCollChunkFree, MapCollChunkImport, MapCollChunkBloat, u"Collision"},
    {MapLightChunkCreate, MapLightChunkFree, MapLightChunkImport, nullptr, u"Light"},
    {ShoreChunkCreate, ShoreChunkFree, ShoreChunkImport, nullptr, u"Shore"},
    {StChunkCreate, StChunkFree, StChunkImport, StChunkBloat, u"Sight"},
    {MapSoundChunkCreate, MapSoundChunkFree, MapSoundChunkImport, nullptr, u"Sound"},
    {MapCubeChunkCreate, MapCubeChunkFree, MapCubeChunkImport, nullptr, u"CubeMap"},
    {MapVisDataChunkCreate, MapVisDataChunkFree, MapVisDataChunkImport, nullptr, u"VisData"},
    {MapOccChunkCreate, MapOccChunkFree, MapOccChunkImport, nullptr, u"Occluders"},
    {PeChunkCreate, PeChunkFree, PeChunkImport, PeChunkBloat, u"PathEngine"},
};

// The order is part of the format's working: parameters come early because later kinds are sized
// by the map's rectangle, and zones come before terrain, which joins the two. Freeing runs through
// the list backwards. The second number of an entry is its variant.
const MapFormChunk kFormClient[] = {
    {MAP_CHUNK_HEADER, 0},     {MAP_CHUNK_PARAMS, 0},      {MAP_CHUNK_PROPS, 0},
    {MAP_CHUNK_ZONES, 0},      {MAP_CHUNK_COLLISION, 0},   {MAP_CHUNK_CUBEMAP, 0},
    {MAP_CHUNK_TERRAIN, 0},    {MAP_CHUNK_MISSION, 0},     {MAP_CHUNK_WATER, 0},
    {MAP_CHUNK_PATH, 0},       {MAP_CHUNK_ENVIRONMENT, 0}, {MAP_CHUNK_LOCATIONS, 0},
    {MAP_CHUNK_LIGHT, 0},      {MAP_CHUNK_SHORE, 0},       {MAP_CHUNK_SIGHT, 0},
    {MAP_CHUNK_SOUND, 0},      {MAP_CHUNK_VISDATA, 0},     {MAP_CHUNK_OCCLUDERS, 0},
    {MAP_CHUNK_PATHENGINE, 0},
};

// These are the 19 client kinds in the same order plus the two editor kinds. The editor kinds have
// no handler functions, so loading skips them and expansion copies them unchanged.
const MapFormChunk kFormEditor[] = {
    {MAP_CHUNK_HEADER, 0},    {MAP_CHUNK_PARAMS, 0},     {MAP_CHUNK_EDITOR_OLD, 0},
    {MAP_CHUNK_PROPS, 0},     {MAP_CHUNK_ZONES, 0},      {MAP_CHUNK_COLLISION, 0},
    {MAP_CHUNK_CUBEMAP, 0},   {MAP_CHUNK_TERRAIN, 0},    {MAP_CHUNK_MISSION, 0},
    {MAP_CHUNK_WATER, 0},     {MAP_CHUNK_PATH, 0},       {MAP_CHUNK_ENVIRONMENT, 0},
    {MAP_CHUNK_LOCATIONS, 0}, {MAP_CHUNK_LIGHT, 0},      {MAP_CHUNK_SHORE, 0},
    {MAP_CHUNK_SIGHT, 0},     {MAP_CHUNK_SOUND, 0},      {MAP_CHUNK_VISDATA, 0},
    {MAP_CHUNK_OCCLUDERS, 0}, {MAP_CHUNK_PATHENGINE, 0}, {MAP_CHUNK_EDITOR, 0},
};

// Variant 1 on props and terrain tells MapBloatData not to read their dependency lists, so neither
// names nor a dependency chunk go into the output for them.
const MapFormChunk kFormServer[] = {
    {MAP_CHUNK_HEADER, 0},    {MAP_CHUNK_PARAMS, 0},  {MAP_CHUNK_PROPS, 1},
    {MAP_CHUNK_TERRAIN, 1},   {MAP_CHUNK_MISSION, 0}, {MAP_CHUNK_PATH, 0},
    {MAP_CHUNK_LOCATIONS, 0}, {MAP_CHUNK_SIGHT, 0},   {MAP_CHUNK_PATHENGINE, 0},
};

struct Form {
    const MapFormChunk* chunks;
    uint32_t count;
    // The stage is the one whose chunk keys MapLoadData looks up, so a container that holds just
    // an earlier stage finds none of its chunks.
    uint32_t stage;
    uint32_t riffType;
};

// Rows are found by form number, so their order must follow the MAP_FORM_ values. The second and
// fourth rows share one chunk list and differ in stage.
const Form kForms[MAP_FORM_COUNT] = {
    {kFormClient, sizeof(kFormClient) / sizeof(kFormClient[0]), MAP_STAGE_BLOATED,
     MAP_RIFF_TYPE_CLIENT},
    {kFormEditor, sizeof(kFormEditor) / sizeof(kFormEditor[0]), MAP_STAGE_RAW,
     MAP_RIFF_TYPE_SERVER},
    {kFormServer, sizeof(kFormServer) / sizeof(kFormServer[0]), MAP_STAGE_BLOATED,
     MAP_RIFF_TYPE_SERVER},
    {kFormEditor, sizeof(kFormEditor) / sizeof(kFormEditor[0]), MAP_STAGE_BLOATED,
     MAP_RIFF_TYPE_SERVER},
};

const char* const kStageNames[3] = {"Raw", "Stripped", "Bloated"};
const char* const kPartNames[2] = {"Data", "Dependencies"};

// Either type is accepted for any form; the type in a form's row is used when a container is
// written, not to turn one away when it is read.
bool pIsMapRiff(uint32_t type) {
    return type == MAP_RIFF_TYPE_SERVER || type == MAP_RIFF_TYPE_CLIENT;
}

// A kind none of whose module is built: passed over by every driver.
bool pIsAbsent(const MapChunkHandler& h) { return !h.create && !h.free && !h.import && !h.bloat; }

void pLogChunk(const char16_t* name, const char* status, uint32_t kind, uint32_t stage,
               uint32_t part) {
    char shown[3 * FILE_PATH_CHARS + 16];
    // In this wide format %s stands for UTF-16 text and %S for narrow text. The chunk name is the
    // one UTF-16 argument, so a change to the arguments needs a matching change here.
    LogPrintfW(kLogError, u"Map '%S' %S chunk '%s %S %S'",
               MapFormatName(name, shown, sizeof(shown)), status, kHandlers[kind].name,
               MapStageGetName(stage), kPartNames[part]);
}

// Reads a dependency chunk into deps (names, then the empty string); false
// when it exists and is damaged. *had: the chunk exists.
bool pReadDeps(HRiff riff, uint32_t key, Array<char16_t>* deps, bool* had) {
    deps->SetCount(0);
    *had = false;
    uint32_t size = 0;
    const uint8_t* data = RiffLockChunk(riff, key, &size);
    // A missing dependency chunk is no error: the result is true with *had false, and the caller
    // decides whether the kind may be absent.
    if (!data) return true;
    uint32_t ok = MapPathReadList(size, data, deps);
    // The chunk is unlocked before the result is looked at, so the failure path releases it too.
    RiffUnlockChunk(riff, key);
    if (!ok) return false;
    // Names that leave the archive and the program's folders (a drive, a
    // share, "..") would open any file on the disk.
    deps->Append(0);
    // Each step skips one name and its terminator. The zero appended just before gives the walk an
    // end even if the list that was read lacks one. One refused name makes the whole list count as
    // damaged.
    for (const char16_t* n = deps->Data(); *n; n += StrLenW(n) + 1) {
        if (FileNameIsContained(n)) continue;
        char shown[FILE_PATH_CHARS];
        StrUtf16ToUtf8(shown, n, sizeof(shown));
        LogPrintfA(kLogError, "Map: file name '%s' leaves the content folders", shown);
        return false;
    }
    deps->SetCount(deps->Count() - 1);
    deps->Append(0);
    *had = true;
    return true;
}

Map* pNewMap(uint32_t form) {
    // The empty braces zero the record, and the create and import handlers here assert that their
    // pointer is still null. All visibility bits start on, so overlays are drawn from the
    // beginning, and water counts as visible until the first MapUpdate decides.
    Map* map = new Map{};
    map->form = form;
    map->visFlags = ~0u;
    return map;
}

void pFreeParts(uint32_t form, Map* map, uint32_t done) {
    const Form& f = kForms[form];
    // done is the number of leading chunks to free: with 3, the indices 2, 1 and 0 are freed in
    // that order, and with 0 none. The decrement inside the test keeps the unsigned index from
    // running below zero.
    for (uint32_t i = done; i-- > 0;) {
        const MapChunkHandler& h = kHandlers[f.chunks[i].kind];
        if (h.free) h.free(f.stage, map);
    }
    // The overlays belong to no chunk kind, so no handler frees them.
    MapOverlaySetFree(&map->overlays);
    delete map;
}

}  // namespace

// ---- Progress ----------------------------------------------------------------------

void MsProgressInit(MsProgress* progress, MsProgressProc callback, uint32_t context) {
    ASSERT(progress != nullptr);
    progress->callback = callback;
    progress->context = context;
    progress->current = progress->base = progress->lastReported = 0.0f;
    progress->ranges.SetCount(0);
    progress->ranges.Append(MsProgressRange{0.0f, 1.0f});
}

void MsProgressPush(MsProgress* progress, float weight) {
    ASSERT(progress != nullptr && weight <= 1.0f && !progress->ranges.Empty());
    // A pushed range starts at base, the point reached so far, and its weight is a share of the
    // enclosing width. Under 0..1, a push of 0.5 gives 0..0.5, and after its pop a second gives
    // 0.5..1. The width is worked out before Append, since r points into the array that Append may
    // move.
    const MsProgressRange& r = progress->ranges.Last();
    float width = (r.to - r.from) * weight;
    progress->ranges.Append(MsProgressRange{progress->base, progress->base + width});
}

void MsProgressPop(MsProgress* progress) {
    ASSERT(progress != nullptr && progress->ranges.Count() >= 2);
    // Progress jumps to the end of the range whatever was reported inside it, so a chunk that is
    // skipped still counts for its full share. The outermost range is not popped; that is why two
    // are required.
    progress->base = progress->current = progress->ranges.Last().to;
    progress->ranges.Pop();
    MsProgressNotify(progress);
}

void MsProgressNotify(MsProgress* progress) {
    if (!progress->callback) return;
    progress->lastReported = progress->current;
    progress->callback(0, progress->context, progress->current);
}

void MsProgressRestart(MsProgress* progress) {
    ASSERT(!progress->ranges.Empty());
    // Progress goes back to the start of the innermost open range. After a failed load that is the
    // outermost one, so the reported value is 0 again.
    progress->base = progress->current = progress->ranges.Last().from;
    MsProgressNotify(progress);
}

void MsProgressFree(MsProgress* progress) { progress->ranges.Free(); }

// ---- Table -------------------------------------------------------------------------

const MapChunkHandler* MapChunkGetHandler(uint32_t kind) {
    ASSERT(kind < MAP_CHUNK_KIND_COUNT);
    return &kHandlers[kind];
}

const MapFormChunk* MapFormGetChunks(uint32_t form, uint32_t* count) {
    ASSERT(form < MAP_FORM_COUNT);
    if (count) *count = kForms[form].count;
    return kForms[form].chunks;
}

uint32_t MapFormGetStage(uint32_t form) {
    ASSERT(form < MAP_FORM_COUNT);
    return kForms[form].stage;
}

uint32_t MapFormGetRiffType(uint32_t form) {
    ASSERT(form < MAP_FORM_COUNT);
    return kForms[form].riffType;
}

uint32_t MapChunkKeyData(uint32_t stage, uint32_t kind) {
    ASSERT(kind < 0x1000000u && stage < 16);
    // The stage takes the top four bits, bit 24 marks a dependency chunk and the kind has the low
    // 24 bits. Stage 2 with kind 2 gives 0x20000002 for the data and 0x21000002 for the
    // dependencies.
    return stage << 28 | kind;
}

uint32_t MapChunkKeyDeps(uint32_t stage, uint32_t kind) {
    ASSERT(kind < 0x1000000u && stage < 16);
    return stage << 28 | 0x1000000u | kind;
}

const char* MapStageGetName(uint32_t stage) {
    ASSERT(stage < 3);
    return kStageNames[stage];
}

const char* MapFormatName(const char16_t* name, char* buffer, uint32_t capacity) {
    ASSERT(buffer != nullptr && capacity >= 16);
    // An archive name is shown as its id, so id 0x1234 prints as 0x001234, and a disk path is
    // shown as UTF-8. A null name gives an empty text. The caller's buffer is returned so that the
    // call can stand inside a log call's arguments.
    FileId id = name ? FileNameToId(name) : 0;
    if (id)
        StrPrintfA(buffer, capacity, "%#08x", id);
    else
        StrUtf16ToUtf8(buffer, name ? name : u"", capacity);
    return buffer;
}

// ---- Drivers -----------------------------------------------------------------------

Map* MapCreateDefault(uint32_t form, const float extent[2], MsProgress* progress) {
    ASSERT(form < MAP_FORM_COUNT && extent != nullptr && progress != nullptr);
    const Form& f = kForms[form];
    Map* map = pNewMap(form);
    // Each kind gets an equal share, 1/19 for the client list, and kinds without a create function
    // use theirs up as well. Create functions return nothing, so this driver has no failure path.
    const float share = 1.0f / static_cast<float>(f.count);
    for (uint32_t i = 0; i < f.count; ++i) {
        const MapChunkHandler& h = kHandlers[f.chunks[i].kind];
        MsProgressPush(progress, share);
        if (h.create) h.create(extent, form, f.stage, progress, map);
        MsProgressPop(progress);
    }
    return map;
}

Map* MapLoadData(uint32_t form, const char16_t* name, uint32_t size, const uint8_t* data,
                 MsProgress* progress) {
    ASSERT(form < MAP_FORM_COUNT && progress != nullptr);
    // One UTF-16 unit takes at most three bytes in UTF-8, hence the factor of 3 in the size.
    char shown[3 * FILE_PATH_CHARS + 16];
    if (size == 0 || data == nullptr || !pIsMapRiff(RiffGetType(size, data))) {
        LogPrintfA(kLogError, "Map '%s' is not a valid riff type",
                   MapFormatName(name, shown, sizeof(shown)));
        return nullptr;
    }
    HRiff riff = RiffOpen(RIFF_FLAG_BORROWED, size, data);
    if (!riff) {
        LogPrintfA(kLogError, "Map '%s' is not a valid riff type",
                   MapFormatName(name, shown, sizeof(shown)));
        return nullptr;
    }
    const Form& f = kForms[form];
    Array<char16_t> deps{ArrayStep{4096}};
    Map* map = pNewMap(form);
    const float share = 1.0f / static_cast<float>(f.count);
    bool failed = false;
    for (uint32_t i = 0; i < f.count && !failed; ++i) {
        const uint32_t kind = f.chunks[i].kind;
        const MapChunkHandler& h = kHandlers[kind];
        // Success and skipping pop this range inside the loop. The failure paths leave by break
        // with the range still open, and the single pop after the loop closes it.
        MsProgressPush(progress, share);
        if (!h.import) {
            // A kind whose module is not built is passed over.
            MsProgressPop(progress);
            continue;
        }
        bool had = false;
        if (!pReadDeps(riff, MapChunkKeyDeps(f.stage, kind), &deps, &had)) {
            pLogChunk(name, "corrupt", kind, f.stage, 1);
            // Chunk i has built nothing yet, so just the i chunks before it are freed.
            pFreeParts(form, map, i);
            map = nullptr;
            failed = true;
            break;
        }
        const uint32_t key = MapChunkKeyData(f.stage, kind);
        uint32_t chunkSize = 0;
        const uint8_t* chunk = RiffLockChunk(riff, key, &chunkSize);
        uint32_t ok = 1;
        const char* status = "corrupt";
        // A kind counts as missing when neither its data nor its dependency list exists. With a
        // list alone, the importer is still called, with a null chunk of size 0. The header has no
        // create function, so a map without one fails.
        if (!chunk && !had) {
            // Every later chunk is sized by the map's rectangle: a map whose
            // parameters are missing would get an empty one, so it fails.
            if (h.create && kind != MAP_CHUNK_PARAMS) {
                const float extent[2] = {map->rect.maxX - map->rect.minX,
                                         map->rect.maxY - map->rect.minY};
                h.create(extent, form, f.stage, progress, map);
            } else {
                ok = 0;
                status = "missing";
            }
        } else {
            ok = h.import(f.stage, name, form, chunk ? chunkSize : 0, chunk,
                          had ? deps.Data() : nullptr, progress, map);
        }
        if (chunk) RiffUnlockChunk(riff, key);
        if (!ok) {
            pLogChunk(name, status, kind, f.stage, 0);
            // The failing kind's own handler cleans up after itself; the ones
            // before it are freed in reverse order.
            pFreeParts(form, map, i);
            map = nullptr;
            failed = true;
            break;
        }
        MsProgressPop(progress);
    }
    if (failed) MsProgressPop(progress);
    HandleClose(riff);
    return map;
}

void MapBloatKeepTerrain(uint32_t on) {
    // The expected order is on, expand, load, off. Switching off also destroys a terrain that no
    // load has taken.
    pKept().keep = on;
    if (!on) pDropKept();
}

uint32_t MapBloatData(const char16_t* name, uint32_t size, const uint8_t* data, uint32_t form,
                      uint32_t stage, MsProgress* progress, Array<uint8_t>* out,
                      MapRenameProc rename, void* renameContext) {
    ASSERT(form < MAP_FORM_COUNT && stage < 3 && progress != nullptr && out != nullptr);
    ASSERT(form != MAP_FORM_EDITOR || stage == MAP_STAGE_RAW);
    out->SetStep(0x20000);
    char shown[3 * FILE_PATH_CHARS + 16];
    HRiff src = nullptr;
    if (size != 0 && data != nullptr && pIsMapRiff(RiffGetType(size, data)))
        src = RiffOpen(RIFF_FLAG_BORROWED, size, data);
    if (!src) {
        LogPrintfA(kLogError, "Map '%s' is not a valid riff type",
                   MapFormatName(name, shown, sizeof(shown)));
        return 0;
    }
    const Form& f = kForms[form];
    // Expansion goes one stage at a time: making stage 2 reads the chunks of stage 1, and making
    // stage 1 reads those of stage 0. Stage 0 is read from itself.
    const uint32_t srcStage = stage ? stage - 1 : 0;
    HRiff dst = RiffCreate(f.riffType);
    MapBloatContext context{};
    Array<char16_t> deps{ArrayStep{128}};
    Array<char16_t> renamed{ArrayStep{128}};
    const float share = 1.0f / static_cast<float>(f.count);
    bool ok = true;
    for (uint32_t i = 0; i < f.count && ok; ++i) {
        const uint32_t kind = f.chunks[i].kind;
        const MapChunkHandler& h = kHandlers[kind];
        MsProgressPush(progress, share);
        bool had = false;
        // When the variant bit skips the read, deps may still hold the names of an earlier chunk.
        // had stays false, and that keeps them from being used.
        if (!(f.chunks[i].variant & 1) &&
            !pReadDeps(src, MapChunkKeyDeps(srcStage, kind), &deps, &had)) {
            pLogChunk(name, "corrupt", kind, srcStage, 1);
            ok = false;
            break;
        }
        const uint32_t key = MapChunkKeyData(srcStage, kind);
        uint32_t chunkSize = 0;
        const uint8_t* chunk = RiffLockChunk(src, key, &chunkSize);
        if (!chunk && !had) {
            // A missing chunk is passed over if its kind can be created at load time or has no
            // functions at all. That leaves the header as the kind whose absence stops the
            // expansion.
            if (!h.create && !pIsAbsent(h)) {
                pLogChunk(name, "missing", kind, srcStage, 0);
                ok = false;
                break;
            }
            MsProgressPop(progress);
            continue;
        }
        const uint32_t dstKey = MapChunkKeyData(stage, kind);
        Array<uint8_t>* buffer = RiffBeginChunk(dst, dstKey);
        buffer->SetStep(0x20000);
        uint32_t result = 1;
        if (h.bloat)
            result = h.bloat(stage, form, chunk ? chunkSize : 0, chunk, had ? deps.Data() : nullptr,
                             &context, progress, buffer);
        // An empty buffer after success means that the handler had nothing to change, or that
        // there is no handler, and the source bytes are carried over. A handler that wants an
        // empty chunk cannot ask for one by writing nothing.
        if (result && buffer->Empty() && chunk) buffer->Append(chunk, chunkSize);
        if (chunk) RiffUnlockChunk(src, key);
        RiffEndChunk(dst, dstKey);
        if (!result) {
            pLogChunk(name, "corrupt", kind, srcStage, 0);
            ok = false;
            break;
        }
        if (had) {
            const char16_t* list = deps.Data();
            if (rename) {
                renamed.SetCount(0);
                for (const char16_t* n = list; *n;) {
                    uint32_t length = 0;
                    while (n[length]) ++length;
                    // The callback may answer with buf or with a pointer of its own. The answer is
                    // copied at once because buf lasts for one name. Renaming "a" and "b" to "x1"
                    // and "y" gives x, 1, 0, y, 0, 0.
                    char16_t buf[FILE_PATH_CHARS];
                    const char16_t* to = rename(n, FILE_PATH_CHARS, buf, renameContext);
                    ASSERT(to != nullptr);
                    for (const char16_t* c = to;; ++c) {
                        renamed.Append(*c);
                        if (*c == 0) break;
                    }
                    n += length + 1;
                }
                renamed.Append(0);
                list = renamed.Data();
            }
            const uint32_t depsKey = MapChunkKeyDeps(stage, kind);
            MapPathWriteList(list, RiffBeginChunk(dst, depsKey));
            RiffEndChunk(dst, depsKey);
        }
        MsProgressPop(progress);
    }
    if (!ok) MsProgressPop(progress);
    // A kept terrain goes on without the expansion's zones; the load attaches its own.
    if (ok && context.terrain && pKept().keep && !pKept().chunk.Empty() && !rename)
        pKept().terrain = context.terrain;
    else if (context.terrain)
        TrnDestroy(context.terrain);
    // Without a kept terrain the recorded bytes and names have nothing to identify, so they are
    // freed too. This covers a failed expansion and one with renaming, where the stored names may
    // differ from those the terrain was imported with.
    if (!pKept().terrain) {
        pKept().chunk.Free();
        pKept().names.Free();
    }
    // The context's objects served this expansion alone and are destroyed here on success and
    // failure alike.
    if (context.zones) ZnDestroy(context.zones);
    if (context.collision) CollFree(context.collision);
    if (context.props) PropsDestroy(context.props);
    // The output is written when all chunks have succeeded; after a failure the half-built
    // container is closed and nothing of it reaches out.
    if (ok) RiffWrite(dst, *out);
    HandleClose(dst);
    HandleClose(src);
    return ok ? 1u : 0u;
}

void MapFree(Map* map) {
    ASSERT(map != nullptr);
    // The form stored in the record selects the list of free functions, so it must stay as pNewMap
    // set it. The map slot is not touched here, which is why pMapSetCurrent replaces the slot's
    // value before it calls this.
    const Form& f = kForms[map->form];
    pFreeParts(map->form, map, f.count);
}
