#pragma once
// The two shared records of a model file: the animation record
// (`CMdlAnimData`, the file's skeleton chunk and its name lists) and the
// geometry record (`CMdlGeomData`, the geometry chunk and its name lists).
// The loader (MdlLoad.h) creates them by file name, keeps them in its cache
// and fills them; instances share them through the reference count.
//
// Ownership: every table of a record is one heap block (MemAlloc) owned by
// the record; a table of variable records is one block of pointers followed
// by a copy of the records' bytes (cloth records are parsed into their own
// records). Records never hold engine handles except the geometry sets of
// position-only geometry, which they close.
//
//   CMdlGeomData* g = pCMdlGeomDataCreate(name);
//   pMdlDataAddRef(g);
//   ...
//   pMdlDataRelease(g, 1);  // the last reference destroys it at once

#include <cstdint>

#include "Base/rtl/Handle.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/List.h"
#include "Engine/model/MdlCloth.h"

using ModelGeometryPart = class CMdlGeomData;
using ModelAnimPart = class CMdlAnimData;

enum : uint32_t {
    MDL_KIND_ANIM = 0,
    MDL_KIND_GEOM = 1,
};

// Geometry flags.
enum : uint32_t {
    MDL_GEOM_NO_BONE = 0x1,      // a bound or cloud record without a bone, or 48-byte records
    MDL_GEOM_EFFECTS = 0x2,      // clouds, cloth or 48-byte records
    MDL_GEOM_MODEL_8000 = 0x4,   // model flags bit 15, or a reference record with id 0
    MDL_GEOM_MODEL_10000 = 0x8,  // model flags bit 16, or a stage with a negative source
    MDL_GEOM_MODEL_1000 = 0x20,  // model flags bit 12
    MDL_GEOM_DISK_PATH = 0x40,   // loaded from a disk path
};

// Animation flags.
enum : uint32_t {
    MDL_ANIM_IMPOSTOR = 0x1,  // an impostor is allowed
    MDL_ANIM_ANIMATED = 0x2,  // the skeleton moves
    MDL_ANIM_FLAG4 = 0x4,     // header flag bit 0
};

// A table of variable-length records: count pointers, each at its record's
// head inside the same block.
struct MdlTable {
    uint32_t count = 0;
    uint8_t** records = nullptr;
};

// A file-name list: count pointers to NUL-terminated strings, one block.
struct MdlNameList {
    uint32_t count = 0;
    const char16_t** names = nullptr;
};

// The common head of both records; destroyed through its kind.
struct CMdlData {
    explicit CMdlData(uint32_t k) : kind(k) {}
    CMdlData(const CMdlData&) = delete;
    CMdlData& operator=(const CMdlData&) = delete;

    uint32_t kind;
    const char16_t* name = nullptr;  // stored right after the record
    uint32_t refCount = 0;
    void* data = nullptr;
    uint32_t dataSize = 0;
    uint32_t expiry = 0;
    ListLink<CMdlData> idleLink;
    HashNode<CMdlData> hashNode;  // the loader's cache
};

// ---- Geometry record ---------------------------------------------------------------

// Stage material in run-time form: seven words a material; the seven stage
// arrays follow the materials in the same block.
enum : uint32_t {
    MDL_MAT_BLEND_FLAGS = 0,
    MDL_MAT_BLEND_AUX = 1,
    MDL_MAT_STAGE_COUNT = 2,
    MDL_MAT_SORT_ORDER = 3,
    MDL_MAT_WORD = 4,
    MDL_MAT_ZERO = 5,
    MDL_MAT_BYTE = 6,
    MDL_MAT_WORDS = 7,
};
// The stage arrays in block order.
enum : uint32_t {
    MDL_STAGE_TYPES = 0,
    MDL_STAGE_FLAGS = 1,
    MDL_STAGE_COORD_SOURCES = 2,
    MDL_STAGE_TEX_ANIM_IDS = 3,
    MDL_STAGE_ZERO = 4,
    MDL_STAGE_TEX_OPS = 5,
    MDL_STAGE_TEX_REFS = 6,
    MDL_STAGE_ARRAYS = 7,
};

struct MdlNamedMaterial {
    uint32_t blendFlags;
    uint32_t blendAux;  // bit 0 always set
    uint32_t nameIndex;
    uint32_t stageCount;
    uint32_t materialWord;
    uint32_t zero;
    uint32_t firstConstant;
    uint32_t endConstant;
    uint32_t referenceCount;
};

struct MdlNamedStage {
    uint32_t flags;
    uint32_t texRef;
    uint32_t stageType;
};

struct MdlConstRecord {
    uint32_t a;
    uint32_t b;
    uint32_t zero;
    uint32_t constId;  // GrMatConstGetId of the name
    const char* name;
};

struct MdlRefRecord {
    uint32_t a;
    uint32_t zero;
    uint32_t texAnimId;
};

struct ModelSeam {
    uint32_t vertex;
    uint32_t key0;
    uint32_t key1;
};

// One mesh: the head's fields and its arrays (inside the record's mesh block).
struct ModelMesh {
    uint16_t material;
    uint16_t meshFlag;
    uint32_t indexCount;
    uint32_t lod1IndexCount;
    uint32_t lod2IndexCount;
    uint32_t vertexCount;
    uint32_t fvf;  // the engine's code (converted at load)
    uint32_t groupCount;
    uint32_t groupBoneTotal;
    uint32_t seamCount;
    uint32_t vertexSize;
    uint16_t* indices;
    uint16_t* lod1Indices;  // indices when the counts are equal
    uint16_t* lod2Indices;  // lod1Indices when the counts are equal
    uint8_t* vertices;
    uint32_t* groupSizes;  // bones of each group
    uint32_t* bones;
    ModelSeam* seams;
};

struct MdlPosGeometry {
    uint32_t indexCount;
    uint32_t vertexCount;
    uint16_t* indices;
    float* positions;
    HHandle geoset;  // position-only geometry set
};

struct VisEntry {
    uint32_t kind;  // 0 mesh, 1 unsupported, 2 cloud record, 3 link location, 4 cloth
    uint32_t index;
};

struct MdlVisSlot {
    uint32_t count;
    VisEntry* entries;
};

class CMdlGeomData final : public CMdlData {
public:
    CMdlGeomData() : CMdlData(MDL_KIND_GEOM) {}
    ~CMdlGeomData();

    uint32_t flags = 0;
    uint32_t fileFlags = 0;  // the model flags word
    uint32_t sectionFlags = 0;
    uint32_t modelSignature = 0;
    uint32_t visSignature = 0;
    float lodError1 = 0;
    float lodError2 = 0;
    uint32_t boneCount = 0;

    uint32_t rec28Count = 0;
    uint8_t* rec28 = nullptr;
    MdlTable animRecords;  // times in ticks

    uint32_t materialCount = 0;
    uint32_t stageTotal = 0;
    uint32_t* materialRecords = nullptr;  // then the stage arrays
    uint32_t* stageArrays[MDL_STAGE_ARRAYS] = {};

    uint32_t namedCount = 0;
    MdlNamedMaterial* named = nullptr;
    uint32_t namedStageCount = 0;
    MdlNamedStage* namedStages = nullptr;
    uint32_t constCount = 0;
    MdlConstRecord* constants = nullptr;
    char* constNames = nullptr;
    uint32_t refRecordCount = 0;
    MdlRefRecord* refRecords = nullptr;

    uint32_t clothSize = 0;  // the section's byte size as stored
    Array<MdlClothRecord> cloths;

    uint32_t rec48Count = 0;
    uint8_t* rec48 = nullptr;  // then the 24-byte and the 16-byte records
    uint32_t rec48Sum24 = 0;
    uint8_t* rec48Items24 = nullptr;
    uint32_t rec48Sum16 = 0;
    uint8_t* rec48Items16 = nullptr;

    uint32_t meshCount = 0;
    ModelMesh* meshes = nullptr;  // then the meshes' arrays
    // A combined record's geosets: meshCount each of levels 0, 1 and 2 (one
    // block, closed with the record); null in a loaded file's record.
    HHandle* meshGeosets = nullptr;
    uint32_t partMask = 0;  // the composite part bits that this record fills

    uint32_t posGeometryCount = 0;
    MdlPosGeometry* posGeometry = nullptr;

    uint32_t boundCount = 0;
    uint32_t boundTargetCount = 0;
    uint8_t* bounds = nullptr;  // 16 bytes each, then the 84-byte targets
    uint8_t* boundTargets = nullptr;

    uint32_t visSlotCount = 0;
    MdlVisSlot* visSlots = nullptr;

    uint32_t cloudBlockSize = 0;
    uint32_t cloudCount = 0;
    uint32_t attachmentCount = 0;
    uint32_t auxCount = 0;
    uint8_t* clouds = nullptr;             // 88-byte records (the block copy)
    uint8_t* attachments = nullptr;        // 80-byte records, sorted by key
    uint8_t* attachmentOwners = nullptr;   // cloud of each sorted record
    uint8_t* attachmentNumbers = nullptr;  // position within its cloud
    uint8_t* aux16 = nullptr;
    uint8_t* aux4 = nullptr;
    uint32_t* obstacleTypes = nullptr;

    MdlNameList textureNames;   // chunk 4005
    MdlNameList materialNames;  // chunk 4013
    // Set by the first instance build once the record's track and texture
    // animation indexes are resolved; the instances that follow share them.
    uint32_t buildPrepared = 0;
};

// ---- Animation record --------------------------------------------------------------

struct MdlBounds {
    float radius;
    float top;
    float bottom;
};

struct ModelLinkLocation {
    uint32_t id;
    float x, y, z;
    uint32_t bone;
    uint32_t visSlot;
};

// 16 file bytes of a bone and its key block (u16 p, r, s and the keys).
struct MdlBone {
    uint8_t file[16];
    const uint8_t* keys;
};

struct MdlTag {
    uint32_t value;
    float seconds;
};

struct ModelSequence {
    uint32_t animationId;
    uint32_t source;
    uint32_t startTick;
    uint32_t endTick;
    uint32_t flags;
    uint32_t word;
    uint32_t tagCount;
    const MdlTag* tags;
};

// 20 file bytes of a texture animation (id at byte 16) and its key block.
struct AnimStageRecord {
    uint8_t file[20];
    const uint8_t* keys;
};

class CMdlAnimData final : public CMdlData {
public:
    CMdlAnimData();
    ~CMdlAnimData();

    uint32_t flags = 0;
    uint32_t headerFlags = 0;
    uint32_t modelSignature = 0;
    uint32_t visSignature = 0;
    uint32_t animFlagsWord = 0;
    uint32_t wordC = 0;
    uint32_t wordD = 0;
    uint32_t boneWord = 0;
    float impostorDistance = 0;
    MdlBounds bounds[3];

    uint32_t linkCount = 0;
    ModelLinkLocation* links = nullptr;
    uint32_t boneCount = 0;
    MdlBone* bones = nullptr;  // then the key blocks
    MdlTable visSlotRecords;
    uint32_t tagCount = 0;
    MdlTag* tags = nullptr;
    uint32_t sequenceCount = 0;
    ModelSequence* sequences = nullptr;
    MdlTable boneLists;
    uint32_t soundCount = 0;
    uint32_t soundTargetCount = 0;
    uint8_t* sounds = nullptr;  // 22 bytes each, then the 12-byte targets
    uint8_t* soundTargets = nullptr;
    uint32_t texAnimCount = 0;
    AnimStageRecord* texAnims = nullptr;  // then the key blocks
    MdlTable list1, list3, list4, list5, list6;
    uint32_t pairCount = 0;
    uint32_t* pairWords = nullptr;  // then the 8-byte pairs
    uint8_t* pairs = nullptr;

    MdlNameList names4006;
    MdlNameList animFiles;  // chunk 4008
    MdlNameList names4014;
    uint32_t childCount = 0;
    CMdlAnimData** children = nullptr;  // one referenced record per animation file
    // A clone's source (referenced); the clone shares every table the two
    // hold at the same address. 0 for a record that is no clone.
    CMdlAnimData* source = nullptr;
};

// Records with room for the name; refCount 0, not in any cache.
CMdlAnimData* pCMdlAnimDataCreate(const char16_t* name);
CMdlGeomData* pCMdlGeomDataCreate(const char16_t* name);
void pMdlDataAddRef(CMdlData* record);
// Drops one reference. The last one destroys the record at once with
// destroyNow (it leaves the loader's cache), else puts it on the idle list
// with an expiry 1000 ms ahead, from which a new reference takes it back.
// Returns the new count.
uint32_t pMdlDataRelease(CMdlData* record, uint32_t destroyNow);
// Destroys the idle records whose expiry has passed, oldest first.
void pMdlDataPurgeExpired();
// Destroys every idle record, then shuts the texture module down.
void pMdlDataPurgeAll();
// Records waiting on the idle list (diagnostics and tests).
uint32_t pMdlDataIdleCount();
// Free everything a record holds; the default bounds come back. A clone's
// tables shared with its source stay with the source.
void pCMdlAnimDataClear(CMdlAnimData* record);
void pCMdlGeomDataClear(CMdlGeomData* record);
// A clone of a record that is no clone: the same name and tables, its
// children cloned the same way; the source is referenced.
CMdlAnimData* pCMdlAnimDataClone(CMdlAnimData* source);
// Copies a clone anew from its source (after the source's tables changed
// or the clone's were replaced).
void pCMdlAnimDataRefresh(CMdlAnimData* clone);
