#pragma once
// The geometry chunk (4000) of an expanded model file: an 84-byte header and
// its sections (28-byte records, animated records, stage and named
// materials, cloth, 48-byte records, meshes, position-only geometry, bound
// records, the visibility table and the cloud block), read field by field
// into a `CMdlGeomData`. The record translators turn the file's material
// values into their run-time form; the model-effect data uses them too.
//
//   uint32_t code = ModelGeometryParse(part, chunk, chunk + size);  // 0 or a load code

#include <cstdint>

#include "Engine/model/MdlData.h"

constexpr uint32_t MDL_CHUNK_VERSION = 38;
constexpr uint32_t MDL_GEOM_HEADER_SIZE = 84;

// Load codes of the geometry chunk.
constexpr uint32_t MDL_LOAD_OK = 0;
constexpr uint32_t MDL_LOAD_HEADER = 3;
constexpr uint32_t MDL_LOAD_NOT_CONSUMED = 4;
constexpr uint32_t MDL_LOAD_VERSION = 6;
constexpr uint32_t MDL_LOAD_MATERIALS = 11;
constexpr uint32_t MDL_LOAD_MESHES = 14;
constexpr uint32_t MDL_LOAD_CLOUDS = 15;
constexpr uint32_t MDL_LOAD_CLOTH = 16;
constexpr uint32_t MDL_LOAD_RECORDS = 20;
constexpr uint32_t MDL_LOAD_RECORDS48 = 27;
constexpr uint32_t MDL_LOAD_VISIBILITY = 28;
constexpr uint32_t MDL_LOAD_BOUNDS = 29;

// Fills part from the chunk [data, end); the part's texture name table must
// be read first (texture references are checked against it). Returns 0 or
// the load code of the first failing section; the caller releases what a
// failed parse left in the part.
uint32_t ModelGeometryParse(CMdlGeomData* part, const uint8_t* data, const uint8_t* end);

// Run-time stage flags of the file's stage flags.
uint32_t MdlStageFlagsFromFile(uint32_t fileFlags);
// Texture operation (0..12 mapped, others 0).
uint32_t MdlTexOpFromFile(uint32_t op);
// Coordinate source (-3 and above kept; the caller rejects lower values).
int32_t MdlCoordSourceFromFile(int32_t source);
// Stage type of a stage-type byte.
uint32_t MdlBlitIdFromFile(uint32_t stageType);
// Blend flags and blend aux of a blend byte.
void MdlBlendFromFile(uint32_t blend, uint32_t* flags, uint32_t* aux);
// Sort order (0..10 mapped, others 0).
uint32_t MdlSortOrderFromFile(uint32_t sort);
// Obstacle type (0..3 kept, others 0).
uint32_t MdlObstacleTypeFromFile(uint32_t type);
