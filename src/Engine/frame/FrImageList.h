#pragma once
// Frame image lists: many equally sized images (cells) in page textures,
// addressed by a small image index, so that controls show icons without one
// texture per icon. A list has one or two sources (texture layers); every
// index owns one cell position on a page of each source, and a page is drawn
// with one material over the pages of all sources.
//
//   HFrameImageList list = FrImageListCreate(0, 7, 0, cell, 0);
//   uint32_t i = FrImageListAllocIndex(list);
//   FrImageListSetImage(list, i, texture, point, 0, 0);
//   FrContentAddImage(frame, rect, list, i, 4, nullptr);   // in message 8

#include <cstdint>

#include "Engine/frame/FrHandles.h"

using HFrameImageList = HHandle;

HFrameImageList FrImageListCreate(uint32_t format, uint32_t stageOp, uint32_t flags,
                                  const uint32_t cellSize[2], uint32_t count);
// Page 0 of source 0 is the texture of the file; 0 when it cannot be loaded.
HFrameImageList FrImageListLoad(uint32_t format, uint32_t stageOp, uint32_t flags,
                                const uint32_t cellSize[2], const uint32_t textureSize[2],
                                const char16_t* fileName, uint32_t imageCount);
// Releases the list; other references left are fatal.
void FrImageListDestroy(HFrameImageList list);
void FrImageListAddSource(HFrameImageList list, uint32_t format, uint32_t stageOp, uint32_t flags);
void FrImageListSetMaterialFlags(HFrameImageList list, uint32_t materialFlags, uint32_t blendMode);
void FrImageListGetCellSize(HFrameImageList list, float size[2]);
void FrImageListGetPageSize(HFrameImageList list, uint32_t size[2]);
uint32_t FrImageListAllocIndex(HFrameImageList list);
void FrImageListFreeIndex(HFrameImageList list, uint32_t index);
// Options bit 1 selects the source (0 or 1), bit 0 is the copy's flag.
void FrImageListSetImage(HFrameImageList list, uint32_t index, HFrTexture source,
                         const uint32_t sourcePoint[2], uint32_t word, uint32_t options);
void FrImageListSetPixels(HFrameImageList list, uint32_t index, const uint32_t offset[2],
                          HFrTexture source, const uint32_t sourceRect[4], uint32_t word,
                          uint32_t options);
void FrImageListCopyImage(HFrameImageList dst, uint32_t dstIndex, HFrameImageList src,
                          uint32_t srcIndex, uint32_t options);
// The page's material (a new reference) and the cell's texture rectangle.
HFrMaterial FrImageListGetImage(HFrameImageList list, uint32_t index, float uvSize[2],
                                float uvOrigin[2]);
// A new texture holding the cell alone (sources combined) and its coordinates.
HFrTexture FrImageListGetUv(HFrameImageList list, uint32_t index, float uvSize[2],
                            float uvHalfTexel[2]);
