// The small map chunks: parameters, mission, light, visibility data,
// collision and locations.
#include "Engine/Map/MapSmall.h"

#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapVis.h"
#include "Engine/Map/MapSection.h"
#include "Engine/graphics/GrLight.h"

namespace {

// The name the expansion hands to the parameter import in place of a map name.
constexpr char16_t kBloatName[] = u"zmap";

// A signed byte times this step covers a full turn: 127 gives pi and -127 gives -pi.
constexpr float kMissionAngle = 0.02473695f;  // 2 pi / 254
// With the base below, the intensity byte maps 0 to -30, 128 to 0 and 255 to 29.765625.
constexpr float kLightIntensityStep = 0.234375f;
constexpr float kLightIntensityBase = -30.0f;
constexpr float kLocSize = 0.99998474f;    // 65535 / 65536
// 256 steps make a full turn, so an angle byte of 64 is a quarter turn and 255 stops one step
// short of 2 pi.
constexpr float kLocAngle = 0.024543693f;  // 2 pi / 256

// A finite coordinate within the limit.
bool pInRange(float v) {
    // The limit works out at 4096 * 3072 = 12582912 units from the origin. That is below 2^24, so
    // a float still holds whole units exactly there.
    return std::isfinite(v) && std::fabs(v / MAP_TILE_SIZE) <= MAP_PARAMS_TILES_MAX;
}

// A span of whole 3072-unit tiles, at least one.
bool pWholeTiles(float from, float to) {
    // Written as a negated less-than so that an empty span and a NaN bound fail along with an
    // inverted one.
    if (!(from < to)) return false;
    // Only the length is tested, not where the span starts: 100 to 3172 is one tile and passes,
    // while 0 to 4000 is about 1.3 tiles and fails.
    const float tiles = (to - from) / MAP_TILE_SIZE;
    return std::floor(tiles) == tiles;
}

// Shared by the create and import handlers, so a new map and a loaded one fill the same Map
// fields. The rectangle set here is what the visibility import later measures its tile grid from.
void pCopyParams(Map* map, const MapParams& p) {
    map->rect = p.rect;
    map->paramFlags = p.paramFlags;
    for (int i = 0; i < 4; ++i) map->guid[i] = p.guid[i];
}

// The version sits in the top byte of the flag word: 0x03000020 is version 3 with flag bit 0x20
// set.
uint32_t pParamVersion(uint32_t flags) { return flags >> 24; }

}  // namespace

// ---- Map Parameters ----------------------------------------------------------------

uint32_t MapParamsNameKey(const char16_t* name) {
    // The key hashes the name again from its second character, so the name needs at least one
    // character before its terminator. Otherwise name + 1 would point past the end of the string.
    ASSERTMSG(name != nullptr && name[0] != 0, "MapParams: empty map name");
    return (2u * StrHashIW(name + 1)) ^ StrHashIW(name);
}

uint32_t MapParamsGetModelMode(uint32_t paramFlags) {
    // The unsigned shift leaves a number from 0 to 255, so a plain comparison also covers versions
    // above 3.
    return pParamVersion(paramFlags) >= 3 ? 1u : 0u;
}

void MapParamsCreate(MapParams* params, const float extent[2]) {
    uint32_t nx = MathRoundU(extent[0] / MAP_TILE_SIZE);
    uint32_t ny = MathRoundU(extent[1] / MAP_TILE_SIZE);
    // The tile counts must cover the whole extent, since the rectangle is built from them and not
    // from the extent itself. An extent of 9216 by 6144 gives 3 by 2 tiles.
    ASSERT(nx * MAP_TILE_SIZE >= extent[0] && ny * MAP_TILE_SIZE >= extent[1]);
    // Integer halving keeps the origin on a tile corner and puts an odd tile on the positive side:
    // nx = 3 gives minX -3072 and maxX 6144.
    params->rect.minX = -MAP_TILE_SIZE * static_cast<float>(nx / 2);
    params->rect.minY = -MAP_TILE_SIZE * static_cast<float>(ny / 2);
    params->rect.maxX = MAP_TILE_SIZE * static_cast<float>(nx - nx / 2);
    params->rect.maxY = MAP_TILE_SIZE * static_cast<float>(ny - ny / 2);
    // Version 3 and its flag bit are set together, which gives the same pairing that
    // MapParamsImport enforces on loaded data.
    params->paramFlags = 3u << 24 | MAP_PARAM_FLAG_V3;
    for (int i = 0; i < 4; ++i) params->guid[i] = 0;
}

// The values are gathered in a local and copied to the caller only after the last check, so a
// return of 0 leaves *params as it was. The name must not be empty, because the guid key is made
// from it.
uint32_t MapParamsImport(MapParams* params, const char16_t* name, uint32_t size,
                         const uint8_t* data) {
    // The 41 bytes are magic 4, version 1, rectangle 16, flags 4 and guid 16. Bytes after them are
    // ignored.
    if (size == 16 || size < MAP_PARAMS_SIZE) return 0;
    ByteReader r(data, size);
    if (r.U32() != MAP_PARAMS_MAGIC || r.U8() != MAP_PARAMS_VERSION) return 0;
    MapParams p;
    p.rect.minX = r.F32();
    p.rect.minY = r.F32();
    p.rect.maxX = r.F32();
    p.rect.maxY = r.F32();
    p.paramFlags = r.U32();
    for (int i = 0; i < 4; ++i) p.guid[i] = r.U32();
    if (!r.Ok()) return 0;
    // The visibility grid and the terrain tile the rectangle by 3072 units
    // from its own corner: an inverted or endless rectangle, or one whose
    // width or height is not whole tiles, is damaged data.
    if (!pInRange(p.rect.minX) || !pInRange(p.rect.minY) || !pInRange(p.rect.maxX) ||
        !pInRange(p.rect.maxY) || !pWholeTiles(p.rect.minX, p.rect.maxX) ||
        !pWholeTiles(p.rect.minY, p.rect.maxY))
        return 0;
    // Taken before the flags are changed, so both tests below look at the version as stored.
    uint32_t version = pParamVersion(p.paramFlags);
    // A stored version of 0 is treated as version 1: flags 0x00000004 become 0x01000004.
    if (version == 0) p.paramFlags = (p.paramFlags & 0x00FFFFFFu) | 1u << 24;
    if (version >= 3) p.paramFlags |= MAP_PARAM_FLAG_V3;
    const uint32_t key = MapParamsNameKey(name);
    // The same key goes into the four words, so one payload gives different guids under names with
    // different keys. A second XOR with that key would bring back the stored words.
    for (int i = 0; i < 4; ++i) p.guid[i] ^= key;
    *params = p;
    return 1;
}

void MapParamsChunkCreate(const float extent[2], uint32_t, uint32_t, MsProgress*, Map* map) {
    MapParams p;
    MapParamsCreate(&p, extent);
    pCopyParams(map, p);
}

uint32_t MapParamsChunkImport(uint32_t, const char16_t* name, uint32_t, uint32_t size,
                              const uint8_t* data, const char16_t*, MsProgress*, Map* map) {
    MapParams p;
    // Failing before the copy leaves the map's earlier rectangle, flags and guid in place.
    if (!MapParamsImport(&p, name, size, data)) return 0;
    pCopyParams(map, p);
    return 1;
}

uint32_t MapParamsChunkBloat(uint32_t, uint32_t, uint32_t size, const uint8_t* data,
                             const char16_t*, MapBloatContext* context, MsProgress*,
                             Array<uint8_t>* out) {
    MapParams p;
    // The import serves as validation here, so damaged parameters stop the expansion before a byte
    // is written. The guid it yields is keyed by kBloatName, not by a map's file name.
    if (!MapParamsImport(&p, kBloatName, size, data)) return 0;
    // The payload is passed on byte for byte. The adjusted flags and the keyed guid go only to the
    // context, and the written chunk is adjusted again when it is imported.
    out->Append(data, size);
    context->rect = p.rect;
    context->paramFlags = p.paramFlags;
    for (int i = 0; i < 4; ++i) context->guid[i] = p.guid[i];
    return 1;
}

// ---- Mission -----------------------------------------------------------------------

void MapMissionCreate(MapMission* mission) {
    // A new mission gets one zero point in its lists, so MapMissionGetCount reports 1 and index 0
    // is valid. The points are appended without clearing, so the lists must be empty on entry.
    for (Array<MissionPoint>& list : mission->lists) list.Append(MissionPoint{0, 0, 0, 0});
    mission->overviewEye[0] = 0.0f;
    mission->overviewEye[1] = 0.0f;
    mission->overviewEye[2] = -7000.0f;
    mission->overviewTarget[0] = 0.0f;
    // The target is one unit off the eye in y, so the view direction does not run purely along z.
    mission->overviewTarget[1] = 1.0f;
    mission->overviewTarget[2] = 0.0f;
}

uint32_t MapMissionImport(MapMission* mission, uint32_t size, const uint8_t* data) {
    ByteReader r(data, size);
    // 29 bytes are magic 4, version 1 and six floats, so the camera below can be read without
    // further tests. A failure up to this point leaves the mission untouched.
    if (r.Left() < 29) return 0;
    if (r.U32() != MAP_MISSION_MAGIC || r.U8() != MAP_MISSION_VERSION) return 0;
    for (float& v : mission->overviewEye) v = r.F32();
    for (float& v : mission->overviewTarget) v = r.F32();
    // A list cut short keeps what fits; the next list starts where it stopped.
    for (uint32_t list = 0; list < 3; ++list) {
        if (r.Left() < 2) break;
        uint32_t count = r.U16();
        // The first two lists store 13 bytes per point: two 4-byte integers, an angle byte and a
        // 4-byte value. The third stores two floats, and its angle and value stay zero from the
        // initialiser.
        const uint32_t recordSize = list < 2 ? 13 : 8;
        for (uint32_t i = 0; i < count && r.Left() >= recordSize; ++i) {
            MissionPoint p{};
            if (list < 2) {
                p.x = static_cast<float>(r.I32());
                p.y = static_cast<float>(r.I32());
                p.angle = static_cast<float>(r.I8()) * kMissionAngle;
                p.value = r.U32();
            } else {
                p.x = r.F32();
                p.y = r.F32();
            }
            mission->lists[list].Append(p);
        }
    }
    // Only a bad header fails the import. Short or absent lists still count as success, so callers
    // can't assume that a list has points.
    return 1;
}

// Returns null without a current map or past the end of the list. The pointer leads into the map's
// own array, so don't keep it beyond the life of that map or across changes to the list.
const MissionPoint* MapMissionGetPoint(uint32_t list, uint32_t index) {
    ASSERT(list < 3);
    Map* map = MapGetCurrent();
    if (!map || index >= map->mission.lists[list].Count()) return nullptr;
    return &map->mission.lists[list][index];
}

uint32_t MapMissionGetCount(uint32_t list) {
    ASSERT(list < 3);
    Map* map = MapGetCurrent();
    return map ? map->mission.lists[list].Count() : 0;
}

// Without a current map both outputs are filled with zeros, so eye and target coincide. A caller
// that derives a view direction has to expect that.
void MapMissionGetCamera(float eye[3], float target[3]) {
    Map* map = MapGetCurrent();
    for (int i = 0; i < 3; ++i) {
        eye[i] = map ? map->mission.overviewEye[i] : 0.0f;
        target[i] = map ? map->mission.overviewTarget[i] : 0.0f;
    }
}

void MapMissionChunkCreate(const float*, uint32_t, uint32_t, MsProgress*, Map* map) {
    MapMissionCreate(&map->mission);
}

uint32_t MapMissionChunkImport(uint32_t, const char16_t*, uint32_t, uint32_t size,
                               const uint8_t* data, const char16_t*, MsProgress*, Map* map) {
    // The import appends to the map's lists, so it relies on them being empty, not already filled
    // by MapMissionCreate.
    return MapMissionImport(&map->mission, size, data);
}

// ---- Light -------------------------------------------------------------------------

MapLightSet* MapLightCreate() { return new MapLightSet; }

MapLightSet* MapLightImport(uint32_t size, const uint8_t* data) {
    ByteReader r(data, size);
    if (r.Left() < 7) return nullptr;
    if (r.U32() != MAP_LIGHT_MAGIC || r.U8() != MAP_LIGHT_VERSION) return nullptr;
    uint32_t count = r.U16();
    // A record is 24 bytes: three position integers, two ranges, three colour bytes and one
    // intensity byte. The count is at most 65535, so the product can't overflow, and testing it
    // before the allocation means the loop needs no failure path.
    if (r.Left() < count * 24u) return nullptr;
    MapLightSet* set = new MapLightSet;
    for (uint32_t i = 0; i < count; ++i) {
        MapLight l{};
        l.x = static_cast<float>(r.I32());
        l.y = static_cast<float>(r.I32());
        l.z = static_cast<float>(r.I32());
        l.range0 = static_cast<float>(r.U32());
        l.range1 = static_cast<float>(r.U32());
        for (uint8_t& c : l.color) c = r.U8();
        l.intensity = static_cast<float>(r.U8()) * kLightIntensityStep + kLightIntensityBase;
        set->lights.Append(l);
        HHandle light = GrLightCreate(GR_LIGHT_POINT, l.color, l.intensity);
        // A light that could not be created does not fail the import; its settings are simply
        // skipped.
        if (light) {
            const float position[3] = {l.x, l.y, l.z};
            GrLightSetColor(light, l.color, l.intensity);
            GrLightSetPosition(light, position, 1);
            GrLightSetRange(light, l.range0, l.range1);
        }
        // Appended even when null, so that grLights[i] keeps belonging to lights[i].
        set->grLights.Append(light);
    }
    return set;
}

void MapLightFree(MapLightSet* set) {
    if (!set) return;
    // The set holds the graphics handles, so they are closed before it is deleted. An entry is
    // null where GrLightCreate gave no light.
    for (HHandle h : set->grLights) HandleCloseSafe(h);
    delete set;
}

void MapLightChunkCreate(const float*, uint32_t, uint32_t, MsProgress*, Map* map) {
    // The map owns a single light set, and overwriting the pointer would leak the earlier one.
    // MapLightChunkFree has to run first.
    ASSERT(map->light == nullptr);
    map->light = MapLightCreate();
}

void MapLightChunkFree(uint32_t, Map* map) {
    MapLightFree(map->light);
    // Clearing the pointer lets a later create or import pass its assert and makes a second free
    // harmless.
    map->light = nullptr;
}

uint32_t MapLightChunkImport(uint32_t, const char16_t*, uint32_t, uint32_t size,
                             const uint8_t* data, const char16_t*, MsProgress*, Map* map) {
    ASSERT(map->light == nullptr);
    map->light = MapLightImport(size, data);
    // On failure the pointer is null, so the map is left without lights and can still be freed
    // normally.
    return map->light ? 1u : 0u;
}

// ---- VisData -----------------------------------------------------------------------

MapVisData* MapVisDataImport(const MapRect* rect, uint32_t size, const uint8_t* data) {
    ByteReader r(data, size);
    if (r.U32() != MAP_VISDATA_MAGIC || r.U32() != MAP_VISDATA_VERSION) return nullptr;
    float bias = r.F32();
    uint32_t n = r.U32();
    // The length comes from the file, so it is held against the bytes left before anything is
    // allocated or taken. The Ok test also covers the header reads above, which have no length
    // check of their own.
    if (!r.Ok() || n > r.Left()) return nullptr;
    MapVisData* vis = new MapVisData;
    vis->heightBias = bias;
    vis->data.Append(r.Take(n), n);
    // The rectangle was checked at import: finite and on the 3072 grid.
    vis->tilesAcross = MathCeilU((rect->maxX - rect->minX) / MAP_TILE_SIZE);
    vis->tilesDown = MathCeilU((rect->maxY - rect->minY) / MAP_TILE_SIZE);
    return vis;
}

void MapVisDataFree(MapVisData* vis) { delete vis; }

// The data opens with a table of 4-byte offsets, one per tile, row by row. The tile's offset leads
// to a record of base, scale and run-length coded bytes that decode to 256 heights. The caller
// must set the cell heights beforehand, because a height is replaced only by a smaller one.
uint32_t MapVisDataGetTile(const MapVisData* vis, const uint32_t tile[2], MapVisCell cells[256]) {
    if (!vis || tile[0] >= vis->tilesAcross || tile[1] >= vis->tilesDown) return 0;
    ByteReader table(vis->data.Data(), vis->data.Count());
    // With 10 tiles across, tile (2, 1) has its offset at byte (1 * 10 + 2) * 4 = 48. The 64-bit
    // product can't wrap and slip past the size test below.
    const uint64_t slot = (uint64_t(tile[1]) * vis->tilesAcross + tile[0]) * 4u;
    // A table shorter than the grid is accepted; tiles beyond its end simply have no data.
    if (slot + 4 > table.Size()) return 0;
    table.Seek(static_cast<size_t>(slot));
    const uint32_t offset = table.U32();
    if (offset == MAP_VISDATA_NO_TILE) return 0;
    // Offsets and runs come from the file: both are bounded by the data.
    if (offset >= table.Size()) return 0;
    table.Seek(offset);
    const float base = table.F32();
    const float scale = table.F32();
    // -1 matches no byte value, so the first byte can't be taken for a repeat.
    int32_t previous = -1;
    uint32_t e = 0;
    while (e < 256) {
        if (table.Left() < 1) return 0;
        const uint32_t b = table.U8();
        const float v = base + static_cast<float>(b) * scale;
        // Byte 0 stands for no height and leaves the cell alone. Other bytes lower the cell to
        // base + b * scale if that is less than what it holds.
        if (b != 0 && v < cells[e].height) cells[e].height = v;
        ++e;
        // Two equal bytes in a row announce a run, and the next byte says how many further cells
        // repeat the value. Bytes 5 5 3 fill five cells: one for each 5 and three more. The count
        // may be 0, and it is read even when the pair ends on the last cell.
        if (static_cast<int32_t>(b) == previous) {
            if (table.Left() < 1) return 0;
            const uint32_t n = table.U8();
            // Tested before the run is written, so a run that is too long can't touch memory past
            // the 256 cells.
            if (e + n > 256) return 0;
            if (b != 0)
                for (uint32_t i = 0; i < n; ++i)
                    if (v < cells[e + i].height) cells[e + i].height = v;
            e += n;
            // Forgetting the value makes the byte after a run start afresh: in 5 5 3 5 the last 5
            // is a single cell until another 5 follows.
            previous = -1;
        } else {
            previous = static_cast<int32_t>(b);
        }
    }
    return table.Ok() ? 1u : 0u;
}

void MapVisDataChunkCreate(const float*, uint32_t, uint32_t, MsProgress*, Map*) {}

void MapVisDataChunkFree(uint32_t, Map* map) {
    MapVisDataFree(map->visData);
    map->visData = nullptr;
}

uint32_t MapVisDataChunkImport(uint32_t, const char16_t*, uint32_t, uint32_t size,
                               const uint8_t* data, const char16_t*, MsProgress*, Map* map) {
    // Damaged visibility data leaves the map without it; the load goes on.
    map->visData = MapVisDataImport(&map->rect, size, data);
    // The bias is handed on only when data was read, so damaged data does not change it. The tile
    // counts come from map->rect, so the parameter chunk has to be imported before this one.
    if (map->visData) MapVisSetHeightBias(map->visData->heightBias);
    return 1;
}

// ---- Collision ---------------------------------------------------------------------

CollSet* CollCreate() { return new CollSet; }

CollSet* CollImport(uint32_t size, const uint8_t* data, uint32_t parse) {
    // Without parsing, the bytes are not looked at, so even a damaged payload gives an empty set
    // and not null.
    if (!parse) return CollCreate();
    ByteReader r(data, size);
    if (r.Left() < 9) return nullptr;
    if (r.U32() != MAP_COLL_MAGIC || r.U8() != MAP_COLL_VERSION) return nullptr;
    const uint32_t polygons = r.U16();
    // The declared total for the whole set. It is an upper limit: the polygons may use fewer
    // points but not more.
    const uint32_t total = r.U16();
    CollSet* set = new CollSet;
    set->polygons.Reserve(polygons);
    set->points.Reserve(total);
    for (uint32_t i = 0; i < polygons; ++i) {
        const uint32_t n = r.U8();
        // A point takes 9 bytes: two integers and a flag byte. Checking the polygon up front lets
        // the inner loop read without tests, and a failure frees the partly built set.
        if (!r.Ok() || set->points.Count() + n > total || r.Left() < n * 9u) {
            CollFree(set);
            return nullptr;
        }
        // The start index is taken before the points are appended. Polygons of 4 and 3 points
        // start at 0 and 4.
        CollPolygon poly{i, n, set->points.Count(), 1};
        for (uint32_t k = 0; k < n; ++k) {
            CollPoint p;
            p.x = static_cast<float>(r.I32());
            p.y = static_cast<float>(r.I32());
            p.edgeFlags = r.U8();
            set->points.Append(p);
        }
        set->polygons.Append(poly);
    }
    return set;
}

void CollFree(CollSet* set) { delete set; }

// Emits one vertex per point and, for marked edges, the two end points as a pair. With points A,
// B, C and marks on A and B, the point list receives A, B, B, C. Both outputs are appended to, and
// a null set leaves them alone.
void CollGetPathEdges(const CollSet* set, Array<CollVertex>* vertices, Array<Vector2>* points) {
    if (!set) return;
    uint32_t nextId = 32768;
    // The open-edge mark carries over from one polygon to the next.
    bool open = false;
    for (const CollPolygon& poly : set->polygons) {
        for (uint32_t k = 0; k < poly.pointCount; ++k) {
            const CollPoint& p = set->points[poly.firstPoint + k];
            CollVertex v{p.x, p.y, 0.0f, 0.0f, 0, 0, 0};
            // This closes the edge opened by the point before. It has to come ahead of the mark
            // test, so that a point can end one edge and start the next.
            if (open) {
                points->Append(Vector2{p.x, p.y});
                open = false;
            }
            if (p.edgeFlags & 3) {
                // Mark 1 gives 12, mark 2 gives 20 and both give 28, so bit 4 is set for either
                // mark while bits 8 and 16 tell them apart.
                v.flags |= (p.edgeFlags & 1) ? 12u : 0u;
                v.flags |= (p.edgeFlags & 2) ? 20u : 0u;
                // Ids go only to vertices that start a marked edge; the others keep 0.
                v.id = static_cast<uint16_t>(nextId++);
                points->Append(Vector2{p.x, p.y});
                open = true;
            }
            // Bit 2 marks the last vertex of a polygon, which is how the flat vertex list can be
            // split again.
            if (k + 1 == poly.pointCount) v.flags |= 2;
            vertices->Append(v);
        }
    }
}

void MapCollChunkCreate(const float*, uint32_t, uint32_t, MsProgress*, Map* map) {
    ASSERT(map->collision == nullptr);
    map->collision = CollCreate();
}

void MapCollChunkFree(uint32_t, Map* map) {
    CollFree(map->collision);
    map->collision = nullptr;
}

uint32_t MapCollChunkImport(uint32_t, const char16_t*, uint32_t, uint32_t size, const uint8_t* data,
                            const char16_t*, MsProgress*, Map* map) {
    ASSERT(map->collision == nullptr);
    // Loading a map does not parse the polygons, so the payload is not checked here and the set
    // stays empty. The parsed set is made in MapCollChunkBloat and goes to the context.
    map->collision = CollImport(size, data, 0);
    return 1;
}

uint32_t MapCollChunkBloat(uint32_t stage, uint32_t form, uint32_t size, const uint8_t* data,
                           const char16_t*, MapBloatContext* context, MsProgress*,
                           Array<uint8_t>* out) {
    // Other stages succeed without writing anything.
    if (stage != MAP_STAGE_BLOATED) return 1;
    ASSERTMSG(form == MAP_FORM_CLIENT || form == MAP_FORM_EDITOR_BLOATED,
              "Cannot bloat server collision data");
    out->Append(data, size);
    if (context->collision) CollFree(context->collision);
    // Parsing starts at the first byte of out, so out must be empty when this handler is called.
    // The context owns the result, and an earlier set is freed first so that a repeated chunk
    // replaces it.
    context->collision = CollImport(out->Count(), out->Data(), 1);
    return context->collision ? 1u : 0u;
}

// ---- Locations ---------------------------------------------------------------------

MapLocations* LocCreate() {
    MapLocations* loc = new MapLocations;
    for (Array<MapLocation>& list : loc->lists) list.SetStep(16);
    return loc;
}

MapLocations* LocImport(uint32_t size, const uint8_t* data) {
    ByteReader r(data, size);
    if (r.U32() != MAP_LOC_MAGIC || r.U32() != MAP_LOC_VERSION || !r.Ok()) return nullptr;
    MapLocations* loc = LocCreate();
    // Sections are read until the end tag, which is the only way to succeed. A break leads to the
    // shared cleanup below. A tag that occurs twice adds to the same list.
    for (;;) {
        uint32_t tag = 0, length = 0;
        if (!MsChunkReadAnyTag(MS_CHUNK_MODE_BLOATED, r, &tag, &length)) break;
        if (tag == MS_CHUNK_TAG_END) {
            for (Array<MapLocation>& list : loc->lists)
                list.SetCapacity(list.Count(), list.Count());
            return loc;
        }
        // The tag is used as an index into the two lists, so larger values must be refused before
        // the section is read.
        if (tag >= 2) break;
        // The section gets its own reader, so a wrong count can't run into the bytes of the next
        // section.
        ByteReader body = r.Sub(length);
        const uint32_t count = body.U16();
        if (!body.Ok() || body.Left() < count * 16u) break;
        for (uint32_t i = 0; i < count; ++i) {
            MapLocation l;
            l.x = body.F32();
            l.y = body.F32();
            l.size = body.F32();
            l.angle = body.F32();
            loc->lists[tag].Append(l);
        }
    }
    LocFree(loc);
    return nullptr;
}

void LocFree(MapLocations* locations) { delete locations; }

uint32_t LocBloat(uint32_t size, const uint8_t* data, Array<uint8_t>* out) {
    ByteReader r(data, size);
    const uint32_t magic = r.U32();
    const uint32_t version = r.U32();
    if (!r.Ok() || magic != MAP_LOC_MAGIC || version != MAP_LOC_VERSION) return 0;
    // Remembered so that a failure can cut the output back to what it held on entry, including the
    // header and any finished sections.
    const uint32_t start = out->Count();
    ByteWriter w(out);
    w.U32(magic);
    w.U32(version);
    for (;;) {
        uint32_t tag = 0;
        if (!MsChunkReadAnyTag(MS_CHUNK_MODE_STRIPPED, r, &tag, nullptr)) break;
        if (tag == MS_CHUNK_TAG_END) {
            MsChunkWriteTag(MS_CHUNK_MODE_BLOATED, tag, 0, nullptr, *out);
            return 1;
        }
        if (tag >= 2) break;
        uint32_t at = 0;
        // The section length is not known yet, so 0 is written and its place kept in at.
        // MsChunkPatchLength fills it in once the records are out.
        MsChunkWriteTag(MS_CHUNK_MODE_BLOATED, tag, 0, &at, *out);
        const uint32_t count = r.U16();
        // A packed record is 11 bytes: x 4, y 4, angle 1 and size 2. Two records grow from 22 to
        // 32 bytes.
        if (!r.Ok() || r.Left() < count * 11u) break;
        w.U16(count);
        for (uint32_t i = 0; i < count; ++i) {
            // The packed record holds whole-unit positions: they are converted
            // to floats (as signed values, like every other map position).
            const int32_t x = r.I32();
            const int32_t y = r.I32();
            const uint32_t angle = r.U8();
            const uint32_t sizeCode = r.U16();
            w.F32(static_cast<float>(x));
            w.F32(static_cast<float>(y));
            // The packed record has the angle before the size, while LocImport reads size first,
            // so the order is swapped here. An angle byte of 64 becomes about 1.5708.
            w.F32(static_cast<float>(sizeCode) * kLocSize);
            w.F32(static_cast<float>(angle) * kLocAngle);
        }
        MsChunkPatchLength(MS_CHUNK_MODE_BLOATED, at, *out);
    }
    out->SetCount(start);
    return 0;
}

void MapLocChunkCreate(const float*, uint32_t, uint32_t, MsProgress*, Map* map) {
    ASSERT(map->locations == nullptr);
    map->locations = LocCreate();
}

void MapLocChunkFree(uint32_t, Map* map) {
    LocFree(map->locations);
    map->locations = nullptr;
}

uint32_t MapLocChunkImport(uint32_t, const char16_t*, uint32_t, uint32_t size, const uint8_t* data,
                           const char16_t*, MsProgress*, Map* map) {
    // An earlier list must have been released through MapLocChunkFree, or the assignment would
    // leak it.
    ASSERT(map->locations == nullptr);
    map->locations = LocImport(size, data);
    return map->locations ? 1u : 0u;
}

uint32_t MapLocChunkBloat(uint32_t stage, uint32_t form, uint32_t size, const uint8_t* data,
                          const char16_t*, MapBloatContext*, MsProgress*, Array<uint8_t>* out) {
    if (stage != MAP_STAGE_BLOATED) return 1;
    ASSERTMSG(form != MAP_FORM_SERVER, "Only servers can bloat server maps");
    // On failure LocBloat has already restored out, so nothing needs undoing here.
    return LocBloat(size, data, out);
}
