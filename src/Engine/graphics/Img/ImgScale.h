#pragma once
// Resizing of ARGB 8888 images with a separable cubic convolution filter over
// 4 x 4 source pixels (Keys' kernel with a = -p); edges wrap around as for a
// tiled texture, and colour is weighted by alpha.

#include <cstdint>

#include "Engine/graphics/Img/ImgFmt.h"

void ImgScaleImage(uint32_t* dst, const ImgSize* dstSize, const uint32_t* src,
                   const ImgSize* srcSize, float p);
void pImgScaleCubic(uint32_t* dst, const ImgSize* dstSize, const uint32_t* src,
                    const ImgSize* srcSize, float p);
void pImgScaleHalveCubic(uint32_t* dst, const uint32_t* src, const ImgSize* srcSize, float p);
