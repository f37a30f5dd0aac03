#pragma once
// Model-effect data (HMET): texture-stage programs that the model texture
// code applies to models, with the textures and solid colours they use. The
// file is one blob with self-relative offsets (an offset field refers to
// its own position plus its i32 value); nothing is copied out of it. The
// stage tables are translated in place into their run-time form with the
// geometry chunk's record translators (MdlGeom.h), so a loaded file is
// converted exactly once.
//
//   Array<uint8_t> data;
//   uint8_t* header;
//   if (!HmetLoad(name, &data, &header)) { /* log, go without effects */ }
//   ModelEffectsConvertStages(header, data.Count());
//
// HmetCheck checks the whole file before anything reads it: the 76-byte
// header, the effect table, every effect record and its three stage arrays,
// the texture table (and each path name's terminator) and the solid colours
// must lie inside the data.

#include <cstdint>

#include "Base/rtl/Array.h"

enum : uint32_t {
    MDL_HMET_MAGIC = 0x54454D48,  // "HMET"
    MDL_HMET_VERSION = 1,
    MDL_HMET_HEADER_SIZE = 76,
    MDL_HMET_EFFECT_SIZE = 28,
    // Header flags: the texture table holds archive file ids, else offsets
    // of 16-bit path names.
    MDL_HMET_TEXTURE_IDS = 0x1,
};

// Header fields (byte offsets).
enum : uint32_t {
    MDL_HMET_AT_LIMIT = 8,
    MDL_HMET_AT_FLAGS = 12,
    MDL_HMET_AT_EFFECT_COUNT = 16,
    MDL_HMET_AT_EFFECTS = 28,
    MDL_HMET_AT_TEXTURE_COUNT = 52,
    MDL_HMET_AT_TEXTURES = 56,
    MDL_HMET_AT_COLOR_COUNT = 60,
    MDL_HMET_AT_COLORS = 64,
};

// Effect record fields (byte offsets).
enum : uint32_t {
    MDL_HMET_AT_STAGE_COUNT = 4,
    MDL_HMET_AT_TEX_OPS = 8,
    MDL_HMET_AT_STAGE_FLAGS = 20,
    MDL_HMET_AT_COORD_SOURCES = 24,
};

// Reads the file (opened read-only) into data and checks it. Returns 1 with
// *header at the data's start, else 0 with *header null.
uint32_t HmetLoad(const char16_t* name, Array<uint8_t>* data, uint8_t** header);

// 1 with *header at the data's start when the data is a well-formed file of
// the current version; else 0 with *header null (a wrong version silently).
uint32_t HmetCheck(Array<uint8_t>* data, uint8_t** header);

// Translates each effect's texture operations, stage flags and coordinate
// sources in place. Returns 0, converting nothing, when the size bytes at
// header do not pass the check.
uint32_t ModelEffectsConvertStages(uint8_t* header, uint32_t size);
