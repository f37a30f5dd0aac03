#pragma once
// Props: the placed world objects of a map (trees, rocks, buildings,
// doors), one model file each with a position, an orientation, a uniform
// scale and a flag byte. The map keeps one Props object, made from its
// Props chunk (kind 4): the packed chunk of a delivered map is expanded by
// PropsBloat (which also builds the path-map inputs from the props' model
// collision data) and the expanded chunk is read by PropsImport.
//
// A prop becomes a model instance the first time a visibility pass lists
// it; the game addresses props by a 32-bit prop id (PropsFindById) to
// change their animation, colour or texture effect. Everything runs on the
// scheduler's worker; nothing is locked.
//
//   Props* props = PropsImport(&rect, size, data, names, 0);
//   ...every frame: PropsUpdateVisible(props, &eye, &focus, fogEnd);
//                   PropsUpdate(props, 0, dt, frame, &drawList, &secondList);
//   PropsDestroy(props);

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/Map/MapChunk.h"

struct Props;
struct PathingRecord;
class CPartition;
struct PartitionCell;
using HModel = HHandle;
using HGrModel = HHandle;
using HGrTexture = HHandle;

constexpr uint32_t PROPS_MAGIC = 0x39583392u;
constexpr uint32_t PROPS_VERSION = 17;
constexpr uint32_t PROPS_NO_ID = 0xFFFFFFFFu;
constexpr uint32_t PROPS_NO_INDEX = 0xFFFFFFFFu;

// Flag bits of a prop.
enum : uint32_t {
    PROP_FLAG_NO_DEBUG0 = 0x01,       // excluded from debug mode 0 (with 0x80 from mode 2)
    PROP_FLAG_ALWAYS_VISIBLE = 0x02,  // kept in the always-visible list; no impostor
    PROP_FLAG_ID_NO_MARK = 0x04,      // an id entry does not set PROP_FLAG_HAS_ID
    PROP_FLAG_CREATE_40 = 0x08,       // model-create flag 0x40
    PROP_FLAG_HAS_ID = 0x10,          // the prop has an id; no impostor
    PROP_FLAG_CUBE_MAP = 0x20,        // texture slot 4: the environment cube map
    PROP_FLAG_POST_TEXTURE = 0x40,    // texture slot 5: post-processing texture 3; second list
    PROP_FLAG_NO_DEBUG12 = 0x80,      // excluded from debug modes 1 and 2
};

// One placed prop as handed to the sight build (the name is borrowed).
struct PropPlacement {
    const char16_t* name;
    Vector3 position;
    Vector3 forward;
    Vector3 up;
    float scale;
    uint32_t propId;  // PROPS_NO_ID when the prop has none
    uint32_t flags;
};

// A texture effect: (texture, parameter, 1 when slot 2 was used else 0).
using PropsTextureEffectProc = void (*)(HGrTexture texture, uint32_t parameter, uint32_t second);

// ---- Life cycle

Props* PropsCreate(const MapRect* mapRect);
// The props of an expanded chunk, or null when it is malformed (logged).
// names: the map's model name list (NUL-terminated names, then an empty
// one) or null; keep = 1 keeps the path-map inputs (tags 1 to 3).
Props* PropsImport(const MapRect* mapRect, uint32_t size, const uint8_t* data,
                   const char16_t* names, uint32_t keep);
// Appends the expanded form of a packed chunk to out: 1 on success, 0 when
// the packed chunk is malformed or a prop's model file is missing.
uint32_t PropsBloat(uint32_t size, const uint8_t* packed, const char16_t* names,
                    MsProgress* progress, Array<uint8_t>* out);
void PropsDestroy(Props* props);

// ---- Per id

// The prop index of the id, PROPS_NO_INDEX when none.
uint32_t PropsFindById(Props* props, uint32_t id);
void PropsResetTexture(Props* props, uint32_t index, uint32_t slot);
// Stores the sequence (applied at instancing); 1 when it went to an instance.
uint32_t PropsSetSequence(Props* props, uint32_t index, uint32_t animationId, uint32_t playFlags);
// color: brightness, contrast, hue (radians), saturation, value.
void PropsSetColor(Props* props, uint32_t index, const float color[5]);
void PropsSetTextureEffect(Props* props, uint32_t index, uint32_t parameter,
                           PropsTextureEffectProc callback);

// ---- Queries

uint32_t PropsGetCount(Props* props);
// The model file name of an instanced prop, else null.
const char16_t* PropsGetModelName(Props* props, uint32_t index);
// A new handle to the prop's instance (the caller closes it), else null.
HModel PropsGetModel(Props* props, uint32_t index);
void PropsEnumPlacements(Props* props, Array<PropPlacement>* out);
// The collision altitude of the prop's surface (0-based) under the point
// {x, y, reference z}; 0 when the prop is not instanced or not hit.
uint32_t PropsQueryAltitude(Props* props, uint32_t index, uint32_t surface, const float* point,
                            float startHeight, float* outAltitude);
// The plane-to-prop table (tag 2) kept at import.
const uint16_t* PropsGetPathIndices(Props* props, uint32_t* outCount);
// Appends the blocker records (tag 1) and the linked points (tag 3).
void PropsGetPathBlockers(Props* props, Array<PathingRecord>* blockers, Array<Vector2>* points);
// The world position of a prop (tests and the map facade).
const Vector3* PropsGetPosition(Props* props, uint32_t index);
float PropsGetOpacity(Props* props, uint32_t index);
uint32_t PropsGetFlags(Props* props, uint32_t index);
const char16_t* PropsGetTextureName(Props* props, uint32_t index);

// ---- Debug display

// Modes 0, 1, 2, 3, 4, 5, 6, then 0 again.
void PropsCycleDebugMode(Props* props);
uint32_t PropsGetDebugMode(Props* props);

// ---- Collision and intersection

// Runs over count expanded prop records (data: their bytes, each followed
// by its outline points): writes each record's radius field and fills the
// blockers, the plane-to-prop table and the linked point pairs. 0 when a
// record runs past the data, a name index is out of range or a model file
// is missing.
uint32_t PropsBuildCollision(uint32_t propCount, uint32_t size, uint8_t* records,
                             const char16_t* names, MsProgress* progress,
                             Array<PathingRecord>* blockers, Array<uint16_t>* planeToProp,
                             Array<Vector3>* linkPoints);
// Segment start + t * direction * distance (t in [0, 1]) against the prop's
// bounding cylinder: 1 on a hit, *distance the horizontal distance to it.
uint32_t PropsTestBounds(Props* props, uint32_t index, const Vector3* start,
                         const Vector3* direction, float* inOutDistance);
// Any Gr model the prop drew in the latest full pass hit by the ray.
uint32_t PropsIntersectModels(Props* props, uint32_t index, const Vector3* origin,
                              const Vector3* unitDirection, float* inOutDistance);
// The last prop of visible list A whose model the ray hits.
uint32_t PropsPickRay(Props* props, const Vector3* origin, const Vector3* unitDirection,
                      float* inOutDistance, uint32_t* outPropIndex, uint32_t* outPart);

// ---- Visibility, animation and opacity

// One cell the visibility query found, with bit 0: in set 0, bit 1: in set 1.
struct PartitionVisibleCell {
    PartitionCell* cell;
    uint32_t flags;
};
// The cells within range cells of the viewpoint whose level-3 visibility
// bit is set in set 0 or set 1 and that hold items.
void PartitionQueryVisible(CPartition* partition, const Vector3* viewpoint, uint32_t range,
                           const uint32_t* visSet0, const uint32_t* visSet1,
                           Array<PartitionVisibleCell>* out);
void PropsUpdateVisible(Props* props, const Vector3* viewpoint, const Vector3* focus, float range);
// simple = 0: the full pass over list A (opacity, both lists); else the
// simple pass over list B into drawList only.
void PropsUpdate(Props* props, uint32_t simple, float elapsedSeconds, uint32_t frameId,
                 Array<HGrModel>* drawList, Array<HGrModel>* secondList);
void PropsEnableOcclusionFade(Props* props, uint32_t enable);
// Visible lists A and B (prop indexes, in order), for tests and picking.
void PropsGetVisible(Props* props, Array<uint32_t>* listA, Array<uint32_t>* listB);

// Divides v in place by d and copies it to out.
void Vector3Divide(Vector3* v, Vector3* out, float d);

// ---- Chunk handlers (MapChunk.cpp's table)

void PropsChunkCreate(const float extent[2], uint32_t form, uint32_t stage, MsProgress* progress,
                      Map* map);
void PropsChunkFree(uint32_t stage, Map* map);
uint32_t PropsChunkImport(uint32_t stage, const char16_t* mapName, uint32_t form, uint32_t size,
                          const uint8_t* data, const char16_t* deps, MsProgress* progress,
                          Map* map);
uint32_t PropsChunkBloat(uint32_t stage, uint32_t form, uint32_t size, const uint8_t* data,
                         const char16_t* deps, MapBloatContext* context, MsProgress* progress,
                         Array<uint8_t>* out);
