#pragma once
// Texture modes and model effects. An instance holds up to four texture-mode
// ids (bytes in descending order, 0 marking the empty places at the end);
// read as a little-endian u32 they form the key under which the effect file
// (HMET, MdlHmet.h) says what to add to the instance's materials: extra
// stages from the file's textures and solid colours, a tint of the parts, a
// texture transform, and per binary material a material file with its
// textures and shader constants. Two effect tables: A for models loaded
// from a disk path (geometry flag 0x40), B for all others; start-up loads B
// from archive file 206255 (MdlTexSetDefaults).
//
//   MdlTexSetDefaults();                       // UI start
//   uint8_t modes[4] = {};
//   if (MdlTexModesAdd(modes, 10)) key = MdlTexModesKey(modes);   // 0x0A
//   GrColor tint = MdlTexTintColor(vector0);
//   MdlTexLoadEffects(0, nullptr);             // quit: both tables empty

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Engine/model/MdlData.h"
#include "Engine/model/MdlHmet.h"
#include "Engine/model/MdlTex.h"

using HGrModel = HHandle;

// The archive file of the default effects.
constexpr uint32_t kMdlEffectFileId = 206255;

struct MdlEffectTable {
    Array<uint8_t> bytes{ArrayStep{256}};  // the whole file as read
    uint8_t* data = nullptr;               // its image, null while empty
    Array<HGrTexture> textures;            // one per texture entry
    Array<HGrTexture> colours;             // one solid-colour texture per colour entry
};

// Effect tables.
void MdlTexEffectTableInit(MdlEffectTable* table);
void MdlTexEffectTableClear(MdlEffectTable* table);
void MdlTexEffectTableDestroy(MdlEffectTable* table);
// Loads one table from the file (an archive name or a path); 1 on success,
// else 0 with the table empty and the failure logged.
uint32_t ModelEffectsInitialize(MdlEffectTable* table, const char16_t* name);
// Empties both tables, then loads B from the archive file (fileId not 0)
// and A from the path (not null).
void MdlTexLoadEffects(uint32_t fileId, const char16_t* path);
// The start-up's effects: table B from the archive file 206255.
void MdlTexSetDefaults();
// Table A (which 0) or B (which 1).
MdlEffectTable* MdlTexGetEffectTable(uint32_t which);
// The table a geometry record's materials use.
MdlEffectTable* MdlTexEffectTableFor(const CMdlGeomData* geom);
// A view of the effect data a set was built against (empty when it is no
// table's data any more).
CHmetView MdlTexEffectView(const void* effectData);
// The root that path-form effect paths are relative to ("ArtRoot", else
// "C:\art\"), refreshed by every successful load.
const char16_t* MdlTexGetArtRoot();
// Empties both tables (the module's shutdown).
void MdlTexEffectsShutdown();

// The flags of the key's effect entry (*found false, 0: no entry).
uint32_t pMdlTexEffectFlags(const MdlEffectTable* table, uint32_t key, bool* found);
// The flags word of an effect entry (0 for null).
uint32_t pMdlTexEntryFlags(const void* entry);

// Appends the effect of the key to a material record's stage list (at most
// 16 stages); 1 with *entry at the effect entry when the key has one. The
// entry's flags add MDL_INST_TINT (bit 0) and MDL_INST_TEX_TRANSFORM (bit 1)
// to *outFlags; stages of an entry with bit 1 take the coordinate index as
// argument word C.
uint32_t pMdlTexMergeEffect(const MdlEffectTable* table, uint32_t key, MdlStageList* stages,
                            uint32_t coordIndex, uint32_t* outFlags, const void** entry);

// The material of binary material record `record` for a key: its own
// material file and texture references for key 0 or an empty table, else
// the key's binary entry for the record's name (matFallback, logged, when
// there is none). *entry receives the binary entry or null.
HGrMaterial pMdlTexBuildBinaryMaterial(const CMdlGeomData* geom, uint32_t record,
                                       uint32_t firstTexRef, const HGrTexture textures[6],
                                       uint32_t firstTransform, uint32_t keyFlags, uint32_t key,
                                       const MdlEffectTable* table, const HGrTexture* perName,
                                       const void** entry);

// The mode bytes of an instance: add keeps the descending order (a full set
// drops its smallest mode; a mode smaller than all four, or one already
// there, changes nothing), remove closes the gap. Both answer whether the
// bytes changed. Modes above 255 are a caller's error.
bool MdlTexModesAdd(uint8_t modes[4], uint32_t mode);
bool MdlTexModesRemove(uint8_t modes[4], uint32_t mode);
uint32_t MdlTexModesKey(const uint8_t modes[4]);

// The tint colour of vector 0 {red, green, blue, -} in 0..1: each component
// times 255 truncated and held to 0..255, alpha 255 (0xAARRGGBB).
uint32_t MdlTexTintColor(const float vector[4]);
