#pragma once
// The "Terrain" map chunk in its two forms: packed (as stored in the map
// file: Huffman-coded heights, bit-packed lists) and expanded (what the
// bloat writes and the import reads). Both are runs of sub-chunks, a tag
// byte per header when packed, a tag byte and a u32 body size when expanded:
//   signature, 0 header, 1 heights, 2 texture ids, 4 priorities, 5 flags,
//   3 cell bits, 9 intensity (expanded only), 7 tile shadows,
//   optional 3 shiny values, 255 end.
// Each step of the bloat and of the import carries a fixed share of the
// chunk's load progress.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/Map/MapChunk.h"

struct Terrain;

constexpr uint32_t kTrnDataMagic = 0x87821134u;
constexpr uint32_t kTrnDataVersion = 17;

// Appends the expanded form of the packed chunk to out; 1 on success, 0 (out
// as it was) when the chunk is damaged or does not fit the map's rectangle.
uint32_t TrnDataBloat(const float rect[4], uint32_t size, const uint8_t* data, MsProgress* progress,
                      Array<uint8_t>& out);
// A terrain built from the expanded chunk, or none (logged) when it is damaged.
// textureNames: 0-terminated names ending with an empty one, or null.
Terrain* TrnDataImport(const float rect[4], uint32_t flags, uint32_t size, const uint8_t* data,
                       const char16_t* textureNames, MsProgress* progress);
