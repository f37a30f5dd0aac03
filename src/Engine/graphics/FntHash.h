#pragma once
// Glyph records of a font range, keyed by character code in a chained table,
// and the helpers that read a glyph's RLE image from its range's data. The
// helpers take the range's size and refuse (false / 0, logged) an image
// that runs past it.

#include <cstdint>

#include "Base/rtl/Array.h"

struct FntGlyph {
    uint32_t dataOffset;        // byte offset of the RLE image in the range's data
    uint32_t profileOffset[4];  // left offset of the ink per band (0xFFFFFFFF empty)
    uint32_t profileWidth[4];   // ink width per band (0 empty)
    uint32_t profileMeasured;   // 1 measured from the image, 0 the plain box
    uint32_t rangeIndex;
    uint16_t code;  // 0 marks an empty slot
    uint32_t next;  // index of the next record of the chain, 0 none
};

struct FntHashTable {
    Array<FntGlyph> records{ArrayStep{4}};
    uint32_t mask = 2047;
};

void FntHashInit(FntHashTable* t);
// Sizes the table for n codes (the next power of two); call before inserting.
void FntHashSetSize(FntHashTable* t, uint32_t n);
// Inserts code with the fields dataOffset .. rangeIndex of g; the newest
// entry of a chain takes the home slot.
void FntHashInsert(FntHashTable* t, uint16_t code, const FntGlyph& g);
FntGlyph* FntHashFind(FntHashTable* t, uint16_t code);
// Walks the used records in array order: pass null to start.
FntGlyph* FntHashNext(FntHashTable* t, FntGlyph* prev, uint16_t* code);

// Sets dataOffset and rangeIndex; returns the byte length of the image at
// offset, or 0 when it is damaged or runs past the range's size.
uint32_t FntGlyphInit(FntGlyph* g, const uint8_t* rangeData, uint32_t rangeSize, uint32_t offset,
                      uint32_t rangeIndex);
bool FntGlyphSize(const FntGlyph* g, uint32_t size[2], const uint8_t* rangeData,
                  uint32_t rangeSize);
// Copies the glyph's pixels inside rect {x0, y0, x1, y1} (glyph coordinates,
// rows from the line box top) into dst, keeping the larger value per byte.
bool FntGlyphBlit(const FntGlyph* g, uint8_t* dst, const uint8_t* rangeData, uint32_t rangeSize,
                  uint32_t dstPitch, const uint32_t rect[4]);
// Fills the spacing profile: the plain box without measure, else the ink
// (pixels >= threshold) per quarter of the line box height.
bool FntGlyphProfile(FntGlyph* g, const uint8_t* rangeData, uint32_t rangeSize,
                     const uint32_t lineBox[2], uint32_t threshold, uint32_t measure);
