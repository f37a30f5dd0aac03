#pragma once
// The height stream of the packed "Terrain" chunk: tile after tile, each
// 32 x 32 tile as 64 blocks of 4 x 4 integer transform coefficients with a
// Huffman table of its own. Only decoding exists in the client.

#include <cstdint>

#include "Base/rtl/Array.h"

// Appends width x height f32 heights (tile-major, one 4096-byte tile after
// another) to out. On success *position advances past the stream, on a
// byte boundary; on failure out is left as it was and 0 is returned.
uint32_t TrnCodecHeightDecode(uint32_t width, uint32_t height, const uint8_t** position,
                              const uint8_t* end, Array<uint8_t>& out);
