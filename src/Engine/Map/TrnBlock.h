#pragma once
// Block kernels of the terrain's chunk textures, working on 4 x 4-texel S3TC
// blocks without decompressing whole images: light values into DXT5 blocks
// (the alpha carries 255 minus the light), DXT3 texture layers blended into a
// DXT1 block, and 2 x 2 DXT1 blocks filtered into one of the next level.
// Colours stay at RGB565 precision (red and blue 0..31, green 0..63).

#include <cstdint>

// One DXT5 block from the 4 x 4 light values at source (rows rowStride
// apart); writes the block's 2 x 2 downsample to halfOut (two rows of 2
// bytes, rowStride apart; it may overlap the source rows, read first).
void TrnBlockEncodeLight(const uint8_t* source, uint32_t rowStride, uint32_t colorPair,
                         uint8_t out[16], uint8_t* halfOut);
// One DXT1 block from three DXT3 blocks stacked bottom (0) to top (2).
void TrnBlockBlendLayers(const uint8_t* const layers[3], uint8_t out[8]);
// One DXT1 block from 2 x 2 DXT1 blocks: top-left, top-right, bottom-left, bottom-right.
void TrnBlockDownsample(const uint8_t* const blocks[4], uint8_t out[8]);
