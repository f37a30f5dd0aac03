#pragma once
// The text image: one 8-bit intensity image of a whole text run (with its
// mip chain), its visible window, and how it is cut into strips of at most
// 255 texels packed into cells of 256-wide texture pages.

#include <cstdint>

#include "Base/rtl/Array.h"

// Not copyable: levels point into buffer.
struct FntBandImage {
    FntBandImage() = default;
    FntBandImage(const FntBandImage&) = delete;
    FntBandImage& operator=(const FntBandImage&) = delete;

    uint32_t width = 0;  // powers of two, 4..256, when mipmapped
    uint32_t height = 0;
    Array<uint8_t> buffer;    // all levels back to back
    uint8_t* levels[9] = {};  // start of each level in buffer
    uint32_t levelCount = 0;
    uint32_t window[4] = {};  // visible source pixels {x0, y0, x1, y1}
};

// Places the run's w x h source image, shown height units tall with its
// minimum corner at origin, against clip {minX, minY, maxX, maxY}; sets the
// visible window and allocates the image.
void FntBandInit(FntBandImage* img, float height, const float origin[2], const float clip[4],
                 const uint32_t size[2], uint32_t mipmapped);
void FntBandAlloc(FntBandImage* img, uint32_t mipmapped);
// Zeroes size[0] x size[1] bytes of level 0 and returns it.
uint8_t* FntBandClear(FntBandImage* img, const uint32_t size[2]);
// The page layout of the image's strips.
void FntBandLayout(const FntBandImage* img, uint32_t* pageCount, uint32_t pageSize[2],
                   uint32_t lastPageSize[2], uint32_t* levels, uint32_t* lastLevels);
// Strip i: its texture size, its source rectangle {left, top, right, bottom}
// (left may be -1, the padding column) and its last column; false when the
// image has no strip i.
bool FntBandStrip(const FntBandImage* img, uint32_t i, uint32_t size[2], int32_t rect[4],
                  int32_t* right);
// The page and cell origin of strip i.
void FntBandCell(const FntBandImage* img, uint32_t i, uint32_t* page, uint32_t origin[2]);
