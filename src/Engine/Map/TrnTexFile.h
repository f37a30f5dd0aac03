#pragma once
// Terrain texture records: one terrain texture file loaded into its full
// 256 x 256 DXT3 image (9 levels), its sixteen 32 x 32 transition tiles
// (128 x 128 DXT3, 4 levels, tile order) and its average RGB565 colour.
//
// A plain source image is expanded once into the bloated form and written
// back over the file: the full image as "httx", then a riff of type 7
// (chunk 1 the tiles as "dds", chunk 2 the u16 average colour), then the
// trailer {u32 length of the image, u32 0, u32 'HTTX'}. A missing or
// unusable file gives the solid white record.
//   TrnTexture* t = new TrnTexture;
//   TrnTextureCreate(t, name, file);  // logs and substitutes white on failure
//   ...
//   TrnTextureDestroy(t); delete t;

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/File.h"

constexpr uint32_t kTrnTextureTag = 0x48545458u;  // 'HTTX', first letter in the high byte

struct TrnTexture {
    Array<char16_t> name;      // 0-terminated; empty when none
    uint8_t* tiles = nullptr;  // 128 x 128 DXT3, 4 levels, tile order
    uint8_t* full = nullptr;   // 256 x 256 DXT3, 9 levels; handed to the atlas
    float atlasU = 0, atlasV = 0;
    uint16_t averageColor = 0xFFFF;
};

// Copies the name and loads from file (null: white). On failure logs
// "Terrain texture '%s' failed to load.Solid texture substituted."
void TrnTextureCreate(TrnTexture* texture, const char16_t* name, HFile file);
// The built-in white record "SolidWhite".
void TrnTextureCreateSolid(TrnTexture* texture);
void TrnTextureDestroy(TrnTexture* texture);
// Loads the bloated form, bloating and writing back a plain file first;
// 0 (and the white images) on failure.
uint32_t TrnTextureLoad(TrnTexture* texture, HFile file);
// The bloated form of a 256 x 256 DXT3 source image appended to out; 0 for
// any other source.
uint32_t TrnTextureBloat(const uint8_t* data, uint32_t size, Array<uint8_t>* out);
// Whether the data ends with the trailer of a finished bloated file.
uint32_t TrnTextureIsBloated(const uint8_t* data, uint32_t size);
// The file name as logged: "%#08x" of the file id for an archive name, else the name.
void TrnTextureFormatName(const char16_t* name, char16_t out[64]);
