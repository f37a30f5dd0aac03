#pragma once
// Model textures and the material-set cache. A material set holds one
// graphics material per material record and per binary material record of
// a geometry record, built for a key (a texture-mode key, 1 translucent, 2
// second impostor pass, 0xFFFFFFFF / 0xFFFFFFFE debug displays), the six
// slot textures of an instance and four bits of its flags. Sets are shared
// by every request with the same key, textures and key flags; a set no
// instance uses waits on the idle list and is destroyed after 1,000,000
// ticks of the module clock unless it is taken again.
//
//   HGrTexture slots[6] = {};
//   MdlTexLoadSlotDefaults(geom, 0, slots, instanceFlags);
//   MdlTexSet* materials = nullptr;
//   MdlTexAcquireSet(geom, 0, slots, boneCount, &materials, &instanceFlags);
//   ... materials->materials[part's material index] ...
//   MdlTexReleaseSet(geom, materials);
//   MdlTexAdvanceTime(ticks);   // the model clock's step
//   MdlTexShutdown();           // the last instance is gone
//
// The module also keeps, per geometry record, the textures it loaded for
// it (per name and the slot defaults); they live as long as the record
// (MdlTexForgetRecord, called when the record is cleared).

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/List.h"
#include "Engine/model/MdlData.h"

using HGrTexture = HHandle;
using HGrMaterial = HHandle;

constexpr uint32_t kMdlTexSlots = 6;
constexpr int32_t kMdlTexIdleTicks = 1000000;

// Set keys besides the texture-mode keys.
enum : uint32_t {
    MDL_TEX_KEY_TRANSLUCENT = 1,
    MDL_TEX_KEY_PASS2 = 2,
    MDL_TEX_KEY_MIP_DISPLAY = 0xFFFFFFFF,
    MDL_TEX_KEY_FLAT_DISPLAY = 0xFFFFFFFE,
};

// Instance flag bits that the module reads and sets.
enum : uint32_t {
    MDL_INST_SYNC_LOAD = 0x20,
    MDL_INST_KEYFLAG_1000 = 0x40,
    MDL_INST_TEXFLAG_128 = 0x80,
    MDL_INST_KEYFLAG_800 = 0x100,
    MDL_INST_TEX_TRANSFORM = 0x800,
    MDL_INST_TINT = 0x1000,
};

// A stage list of a material: up to 16 stages of texture, operation and the
// argument words A, B and C.
constexpr uint32_t kMdlMaxStages = 16;
struct MdlStageList {
    uint32_t n = 0;
    HGrTexture tex[kMdlMaxStages] = {};
    uint32_t op[kMdlMaxStages] = {}, a[kMdlMaxStages] = {}, b[kMdlMaxStages] = {},
             c[kMdlMaxStages] = {};
};

// The built-in textures and materials, made on the first set request and
// destroyed by MdlTexShutdown.
struct MdlTexBuiltins {
    HGrTexture texClear, texMissing, texRed, texGreen, texWhite, texRedA, texGreenA, texBlueA;
    HGrMaterial matRed, matGreen, matWhite, matWhite2, matFallback, matRedA, matGreenA, matBlueA,
        matFlat;
    HHandle progBlend;  // the blend program of two textures
};
const MdlTexBuiltins& pMdlTexGetBuiltins();

struct MdlTexSet {
    ListLink<MdlTexSet> geomLink;
    ListLink<MdlTexSet> idleLink;
    uint32_t key = 0;
    HGrTexture textures[kMdlTexSlots] = {};  // compared, never owned
    uint32_t keyFlags = 0;
    uint32_t outFlags = 0;  // MDL_INST_TINT, MDL_INST_TEX_TRANSFORM
    uint32_t count = 0;
    HGrMaterial* materials = nullptr;  // owned; then rangeStart, rangeEnd, entries
    uint32_t* rangeStart = nullptr;
    uint32_t* rangeEnd = nullptr;
    const void** entries = nullptr;
    const void* effectData = nullptr;
    Array<uint32_t> indexList{ArrayStep{64}};
    uint32_t useCount = 0;
    int32_t lastRelease = 0;
};

// The stage list of material record `record` whose stages start at first.
void pMdlTexStageList(const CMdlGeomData* geom, const HGrTexture* perName, uint32_t record,
                      uint32_t first, const HGrTexture textures[6], MdlStageList* out);

// Texture loading.
void MdlTexLoadSlotDefaults(CMdlGeomData* geom, uint32_t textureFlag, HGrTexture textures[6],
                            uint32_t instanceFlags);
HGrTexture pMdlTexLoadTexture(const char16_t* modelName, const char16_t* textureName, uint32_t cube,
                              uint32_t textureFlags);
// The name a texture of the model loads under: unchanged for a model of the
// archive or an absolute name, else joined to the model file's directory,
// made full and lower-cased into buffer (size characters).
const char16_t* pMdlTexResolveName(const char16_t* modelName, const char16_t* textureName,
                                   char16_t* buffer, uint32_t size);
HGrTexture pMdlTexStageTexture(uint32_t textureWord, uint32_t slotWord, const HGrTexture* perName,
                               uint32_t nameCount, const HGrTexture textures[6]);
// The textures loaded per texture name of a record (null before the first
// MdlTexLoadSlotDefaults), and the record's slot defaults.
const HGrTexture* MdlTexRecordTextures(const CMdlGeomData* geom);
const HGrTexture* MdlTexRecordSlotDefaults(const CMdlGeomData* geom);
// The second texture of each slot (null before the defaults are loaded).
const HGrTexture* MdlTexRecordSlotSecondary(const CMdlGeomData* geom);

// Gives an instance slot a texture (0: its default again): releases both
// sets, stores a duplicate of texture, reloads the defaults and acquires
// materials (key modeKey) and materialsAlpha (key 1). The caller applies
// the new materials to its model.
void MdlTexSetSlotTexture(CMdlGeomData* geom, uint32_t coordIndex, uint32_t modeKey,
                          HGrTexture textures[6], uint32_t slot, HGrTexture texture,
                          MdlTexSet** materials, MdlTexSet** materialsAlpha,
                          uint32_t* instanceFlags);

// Material sets.
void MdlTexAcquireSet(CMdlGeomData* geom, uint32_t key, const HGrTexture textures[6],
                      uint32_t coordIndex, MdlTexSet** slot, uint32_t* instanceFlags);
void MdlTexReleaseSet(CMdlGeomData* geom, MdlTexSet* set);
void MdlTexSetDestroy(MdlTexSet* set);
// 1 while sync loading, else 1 when every main part's material is ready.
uint32_t MdlTexAreMaterialsReady(const CMdlGeomData* geom, const MdlTexSet* materials);
// The sets of a record, for tests and the debug displays.
uint32_t MdlTexRecordSetCount(const CMdlGeomData* geom);

// Module-wide.
void MdlTexAdvanceTime(int32_t ticks);
int32_t MdlTexGetClock();
void MdlTexFlushCache();
void MdlTexSetMode(uint32_t flag);
uint32_t MdlTexGetMode();
void MdlTexSyncLoad(uint32_t flag);
void MdlTexShutdown();
// Destroys what the module keeps for a record: its sets (which must be
// idle) and its loaded textures. The record's clearing calls it.
void MdlTexForgetRecord(CMdlGeomData* geom);
// The built-in white 4x4 DXT1 texture of three levels.
HGrTexture MdlTexCreateWhiteTexture(uint32_t textureFlags);
HGrTexture ModelTexCreateFallback(uint32_t textureFlags);

// A one-stage-list material: GrMatCreate with the texture-mode rewrite of
// lit stages. Null argument words mean all zero.
HGrMaterial pMdlTexCreateMaterial(uint32_t stageCount, const HGrTexture* textures,
                                  const uint32_t* operations, const uint32_t* argA,
                                  const uint32_t* argB, const uint32_t* argC,
                                  uint32_t materialFlags, uint32_t blendMode);
