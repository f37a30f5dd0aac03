#pragma once
// Cube textures: six square faces (environment maps), created from six face
// images in memory or read from cube image files in the background, with the
// same file cache, pacing and fallback as two-dimensional textures. They are
// read-only after creation: no processes, no changed rectangles, no
// discarding, no cloning. Handles are textures ('grtx') of kind 2.

#include <cstdint>

#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/Img/ImgMem.h"

using HGrTextureCube = HHandle;

// A decoder of cube image files held in memory (DDS cube maps): returns 1
// with a six-face block that has room for the full chain of every face,
// its format, face size and the levels the file holds; 0 otherwise.
uint32_t GrTextureDecodeCubeFile(const void* data, uint32_t size, ImgImage*** faces,
                                 uint32_t* format, uint32_t faceSize[2], uint32_t* levelCount);

// faces: six-face block (ImgCubeAlloc layout, or a table of six level
// tables); flag 0x1 hands it over.
HGrTextureCube GrTextureCubeCreate(const void* faces, uint32_t format, const uint32_t size[2],
                                   uint32_t levels, uint32_t flags);
HGrTextureCube GrTextureCubeCreateFromFile(const char16_t* name, uint32_t flags);

// Callback slot 33: one level of one face into a back end's locked surface.
void DdiTextureCubeBlt(uint32_t id, uint32_t face, void* dst, uint32_t dstFormat, uint32_t dstPitch,
                       uint32_t level);

// The cube load pump, run at the end of a frame after GrTextureEndFrame.
void GrTextureCubeEndFrame();

// `valid` of cube data (0 once its file failed to load).
uint32_t IGrTextureCubeIsValid(CIGrTextureData* data);
// Live cube data objects and cube loaders still pending (diagnostics and tests).
uint32_t GrTextureCubeLiveCount();
uint32_t GrTextureCubePendingCount();
// Forgets the cube file cache (every cube texture must be gone).
void GrTexCubeShutdown();
