#pragma once
// The composite texture cache: every composite texture file loaded once per
// resolution and shared by all composites. A full-resolution texture whose
// file has not arrived yet can be stood in for by its half-resolution file
// scaled up (a substitute), replaced on a later request once the file is there.
//
//   uint32_t substitute = 0;
//   HGrTexture t = CpsCacheGetTexture(fileId, CPS_CACHE_ALLOW_SUBSTITUTE, &substitute);
//   ...
//   HandleClose(t);        // every answer is a new reference
//   CpsCacheClear();       // when the last composite goes, and at shutdown
//
// Game thread only.

#include <cstdint>

#include "Engine/graphics/GrTex.h"

// Mode bits of CpsCacheGetTexture.
constexpr uint32_t CPS_CACHE_HALF = 1;
constexpr uint32_t CPS_CACHE_ALLOW_SUBSTITUTE = 2;
// Texture flag of composite textures: lockable.
constexpr uint32_t CPS_TEX_LOCKABLE = 64;

// A new reference to the texture of file id (not 0). HALF alone loads the
// half-resolution file (id + 1); HALF with ALLOW_SUBSTITUTE loads the full
// file and drops its largest level; ALLOW_SUBSTITUTE alone stands in for a
// missing full file with the scaled-up half file.
HGrTexture CpsCacheGetTexture(uint32_t fileId, uint32_t mode, uint32_t* substitute);
// A full-resolution texture made from the half-resolution file: level 0
// scaled up to twice the size, the file's levels below it; 0 when the file
// cannot be read.
HGrTexture CpsCacheSynthesizeTexture(uint32_t halfFileId);
// Frees every entry and the monster-class entries.
void CpsCacheClear();
// Entries held (diagnostics and tests).
uint32_t CpsCacheGetCount();
