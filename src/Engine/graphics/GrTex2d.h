#pragma once
// Two-dimensional textures: pixels in system memory (an image block of the
// image library), created from memory, empty, as render targets or from
// image files read in the background and shared among all users of the same
// file. Back ends copy the pixels through callback slots 31 and 32.
//
// A file that cannot be read or decoded leaves the texture showing the
// fallback image (one transparent DXT1 block) with `valid` 0 and a log line.
//
// Image files are decoded by the image library's readers (HTEX/HTTX first),
// then by the decoder installed with GrTextureSetImageDecoder.

#include <cstdint>

#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/Img/ImgMem.h"

// One DXT1 block of eight 0xFF bytes: both end colours 0xFFFF, all indices 3,
// which decodes to transparent black.
extern const uint8_t kGrTextureFallbackBlock[8];

// Loader pacing: a loader is visited at most once per this many frames, and
// one pump stops once it has read this many file bytes.
constexpr uint32_t GR_TEX_LOAD_INTERVAL = 10;
constexpr uint32_t GR_TEX_LOAD_BYTES_PER_FRAME = 65536;

// A decoder of image files held in memory: returns 1 with an image block
// that has room for the full mip chain of its size (ImgImageAlloc with the
// full level count), its format, size and number of levels stored in the
// file; 0 when it does not know the data.
using GrImageDecodeProc = uint32_t (*)(const void* data, uint32_t size, ImgImage** block,
                                       uint32_t* format, uint32_t imageSize[2],
                                       uint32_t* levelCount);
// Installs the decoder tried after the image library's readers (null: none).
void GrTextureSetImageDecoder(GrImageDecodeProc proc);
// Decodes an image file held in memory (the image library's readers, then
// the installed decoder).
uint32_t GrTextureDecodeFile(const void* data, uint32_t size, ImgImage** block, uint32_t* format,
                             uint32_t imageSize[2], uint32_t* levelCount);

HGrTexture GrTextureCreate(const void* block, uint32_t format, const uint32_t size[2],
                           uint32_t levels, uint32_t flags);
// The reference itself with one reference for the caller (internal users).
CIGrTextureRef* IGrTextureCreate(const void* block, uint32_t format, const uint32_t size[2],
                                 uint32_t levels, uint32_t flags);
HGrTexture GrTextureCreateEmpty(uint32_t format, const uint32_t size[2], uint32_t levels,
                                uint32_t flags);
HGrTexture GrTextureCreateFromFile(const char16_t* name, uint32_t flags);
HGrTexture GrTextureCreateRenderTarget(const uint32_t size[2], uint32_t alpha);
HGrTexture GrTextureCreateRenderTargetEx(const uint32_t size[2], uint32_t format,
                                         uint32_t highPriority);
void GrTextureResizeRenderTarget(HGrTexture texture, const uint32_t size[2], uint32_t format);

// Whether the texture's file failed (it shows the fallback image).
uint32_t GrTextureIsValid(HGrTexture texture);
// The texture's id (type 11).
uint32_t GrTextureGetId(HGrTexture texture);

// Frame hooks: the work counter reset, the end of a frame (load pump) and
// every submit (changed rectangles to the devices).
void GrTextureResetWork();
void GrTextureEndFrame();
void GrTextureFlushDirty();

// Callback slots 31 and 32.
void DdiTextureBlt(uint32_t id, void* dst, uint32_t dstFormat, uint32_t dstPitch, uint32_t level);
void DdiTextureBltRect(uint32_t id, void* const* dstLevels, uint32_t dstFormat,
                       const uint32_t dstPoint[2], const uint32_t dstSize[2],
                       const uint32_t* dstPitches, const uint32_t rect[4], uint32_t levelCount);

// Records a changed rectangle of a texture (for processes that change part of it).
void GrTextureMarkChanged(uint32_t id, const uint32_t rect[4]);

// Live data objects and loaders still pending (diagnostics and tests).
uint32_t GrTextureLiveCount();
uint32_t GrTexturePendingCount();
// Forgets the file cache and lists (every texture must be gone).
void GrTex2dShutdown();
