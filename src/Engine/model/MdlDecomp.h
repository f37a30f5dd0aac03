#pragma once
// Expansion of packed model files (stream 0) into the streams that loading
// reads: stream 2 (the expanded model) and stream 11 (collision data).
//
// Only the entry point exists so far: MdlBloat writes no stream and reports
// failure, so a model whose stream 2 is missing or unusable stays
// unloadable (the loader logs it) until the expansion is built.

#include <cstdint>

#include "Base/rtl/File.h"

enum : uint32_t {
    MDL_STREAM_PACKED_MODEL = 0,
    MDL_STREAM_BLOATED_MODEL = 2,
    MDL_STREAM_COLLISION = 11,
};

struct MdlBloatState;

// Expands size bytes of packed model data into the streams of id. Returns 1
// when every chunk expanded, else 0.
uint32_t MdlBloat(FileId id, uint32_t size, const void* data, MdlBloatState** state);
