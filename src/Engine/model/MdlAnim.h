#pragma once
// The skeleton chunk (4001) of an expanded model file: an 88-byte header
// and its sections (bounds, link locations, bones with their keys,
// visibility slot records, tags, sequences, bone lists, sounds, texture
// animations, lists 1 and 3 to 6, the pair table), read field by field into
// a `CMdlAnimData`. It also settles the impostor distance and whether the
// skeleton moves at all. Bytes after the last section are ignored.
//
//   uint32_t code = ModelAnimParse(part, chunk, chunk + size);  // 0 or a load code

#include <cstdint>

#include "Engine/model/MdlData.h"

constexpr uint32_t MDL_ANIM_HEADER_SIZE = 88;

// Load codes of the skeleton chunk (3 and 6 as for the geometry chunk).
constexpr uint32_t MDL_LOAD_SEQUENCES = 8;
constexpr uint32_t MDL_LOAD_LINKS = 9;
constexpr uint32_t MDL_LOAD_BONES = 12;
constexpr uint32_t MDL_LOAD_TEX_ANIMS = 13;
constexpr uint32_t MDL_LOAD_LIST3 = 15;
constexpr uint32_t MDL_LOAD_VIS_RECORDS = 17;
constexpr uint32_t MDL_LOAD_LIST1 = 18;
constexpr uint32_t MDL_LOAD_BOUNDS_TABLE = 19;
constexpr uint32_t MDL_LOAD_TAGS = 23;
constexpr uint32_t MDL_LOAD_SOUNDS = 25;
constexpr uint32_t MDL_LOAD_LIST4 = 30;
constexpr uint32_t MDL_LOAD_LIST5 = 31;
constexpr uint32_t MDL_LOAD_LIST6 = 32;
constexpr uint32_t MDL_LOAD_BONE_LISTS = 33;
constexpr uint32_t MDL_LOAD_PAIRS = 34;

// Fills part from the chunk [data, end). Returns 0 or the load code of the
// first failing section; the caller releases what a failed parse left.
uint32_t ModelAnimParse(CMdlAnimData* part, const uint8_t* data, const uint8_t* end);
