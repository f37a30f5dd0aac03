#pragma once
// Model-effect data (HMET): per texture-mode key, texture stages that the
// model texture code adds to material records, and per key and binary
// material name the material file, its textures and its shader constants.
// The file is one blob with self-relative offsets (an offset field refers to
// its own position plus its i32 value); nothing is copied out of it. The
// stage tables are translated in place into their run-time form with the
// geometry chunk's record translators (MdlGeom.h), so a loaded file is
// converted exactly once.
//
//   Array<uint8_t> data;
//   uint8_t* header;
//   if (!HmetLoad(name, &data, &header)) { /* log, go without effects */ }
//   ModelEffectsConvertStages(header, data.Count());
//   CHmetView v(header, data.Count());
//   uint32_t key = v.Elem(MDL_HMET_AT_KEYS, 0);
//
// HmetCheck checks the whole file before anything reads it: the 76-byte
// header; the ascending keys; every effect entry with its five stage arrays,
// each stage's texture kind and its index into the colours or textures;
// the binary material names and, per key, the table of binary entries with
// their texture and value arrays (effect-texture indexes, constant-name and
// constant-value indexes inside their tables); the constant names; the
// texture table (each path name's terminator, each archive file id in the
// archive's range); the colours and the constant values. Words 11 and 17
// count the constant names and values.

#include <cstdint>

#include "Base/rtl/Array.h"

enum : uint32_t {
    MDL_HMET_MAGIC = 0x54454D48,  // "HMET"
    MDL_HMET_VERSION = 1,
    MDL_HMET_HEADER_SIZE = 76,
    MDL_HMET_EFFECT_SIZE = 28,
    MDL_HMET_BINARY_SIZE = 32,
    // Header flags: archive form (texture entries and binary names and
    // files are archive file ids), else offsets of 16-bit path names.
    MDL_HMET_TEXTURE_IDS = 0x1,
};

// Header fields (byte offsets).
enum : uint32_t {
    MDL_HMET_AT_LIMIT = 8,
    MDL_HMET_AT_FLAGS = 12,
    MDL_HMET_AT_EFFECT_COUNT = 16,  // the number of keys, one effect entry each
    MDL_HMET_AT_KEYS = 20,
    MDL_HMET_AT_EFFECTS = 28,
    MDL_HMET_AT_BINARY_COUNT = 32,
    MDL_HMET_AT_BINARY_NAMES = 36,
    MDL_HMET_AT_BINARY_TABLES = 40,
    MDL_HMET_AT_CONST_NAME_COUNT = 44,
    MDL_HMET_AT_CONST_NAMES = 48,
    MDL_HMET_AT_TEXTURE_COUNT = 52,
    MDL_HMET_AT_TEXTURES = 56,
    MDL_HMET_AT_COLOR_COUNT = 60,
    MDL_HMET_AT_COLORS = 64,
    MDL_HMET_AT_CONST_VALUE_COUNT = 68,
    MDL_HMET_AT_CONST_VALUES = 72,
};

// Effect entry fields (byte offsets); every array holds one word a stage.
enum : uint32_t {
    MDL_HMET_AT_EFFECT_FLAGS = 0,
    MDL_HMET_AT_STAGE_COUNT = 4,
    MDL_HMET_AT_TEX_OPS = 8,
    MDL_HMET_AT_TEX_KINDS = 12,
    MDL_HMET_AT_TEX_INDEXES = 16,
    MDL_HMET_AT_STAGE_FLAGS = 20,    // argument word A
    MDL_HMET_AT_COORD_SOURCES = 24,  // argument word B
};

// Effect entry flags and stage texture kinds.
enum : uint32_t {
    MDL_HMET_EFFECT_TINT = 0x1,
    MDL_HMET_EFFECT_TEX_TRANSFORM = 0x2,
    MDL_HMET_KIND_COLOR = 0,
    MDL_HMET_KIND_TEXTURE = 1,
    MDL_HMET_KIND_NONE = 2,
};

// Binary entry fields (byte offsets).
enum : uint32_t {
    MDL_HMET_AT_BIN_FILE = 0,
    MDL_HMET_AT_BIN_TEX_COUNT = 4,
    MDL_HMET_AT_BIN_TEX_KINDS = 8,
    MDL_HMET_AT_BIN_TEX_INDEXES = 12,
    MDL_HMET_AT_BIN_VALUE_COUNT = 16,
    MDL_HMET_AT_BIN_VALUE_NAMES = 20,
    MDL_HMET_AT_BIN_VALUE_KINDS = 24,
    MDL_HMET_AT_BIN_VALUE_INDEXES = 28,
};

// Binary texture and value kinds.
enum : uint32_t {
    MDL_HMET_BIN_TEX_EFFECT = 1,
    MDL_HMET_BIN_TEX_OWN = 2,
    MDL_HMET_VALUE_CONST = 3,
    MDL_HMET_VALUE_ANIM = 4,
};

// Reads through an HMET image by byte position: every read is bounds-checked
// (0 past the end), so a damaged image reads zeros, never outside itself.
class CHmetView {
public:
    CHmetView(const uint8_t* data, uint32_t size) : m_data(data), m_size(data ? size : 0) {}
    const uint8_t* Data() const { return m_data; }
    uint32_t Size() const { return m_size; }
    uint32_t U32(uint64_t at) const;
    float F32(uint64_t at) const;
    // The position the offset field at `field` refers to (may lie outside).
    int64_t Target(uint64_t field) const;
    // Element i (a u32) of the array the offset field at `field` refers to.
    uint32_t Elem(uint64_t field, uint32_t i) const;
    // The position element i of that array refers to, as an offset itself.
    int64_t ElemTarget(uint64_t field, uint32_t i) const;
    // Copies the NUL-ended 16-bit (8-bit) name at `at` into out (size
    // characters); false when it does not end inside the image or the buffer.
    bool Name16(int64_t at, char16_t* out, uint32_t size) const;
    bool Name8(int64_t at, char* out, uint32_t size) const;

private:
    const uint8_t* m_data;
    uint32_t m_size;
};

// Reads the file (opened read-only) into data and checks it. Returns 1 with
// *header at the data's start, else 0 with *header null.
uint32_t HmetLoad(const char16_t* name, Array<uint8_t>* data, uint8_t** header);

// 1 with *header at the data's start when the data is a well-formed file of
// the current version; else 0 with *header null (a wrong version silently).
uint32_t HmetCheck(Array<uint8_t>* data, uint8_t** header);
// The same check over size bytes at data.
uint32_t HmetIsWellFormed(const uint8_t* data, uint32_t size);

// Translates each effect's texture operations, stage flags and coordinate
// sources in place. Returns 0, converting nothing, when the size bytes at
// header do not pass the check.
uint32_t ModelEffectsConvertStages(uint8_t* header, uint32_t size);
