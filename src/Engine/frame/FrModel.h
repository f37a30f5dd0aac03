#pragma once
// Graphics models that frames put into their content layers: textured
// quads, textured rectangles from named texture files, nine-part borders and
// stippled outlines. Every model is one part over a small geoset (vertex
// format 257) with tag 'frme', model layer 6 and an identity world
// transform. Textures loaded by name are cached (names compared ignoring
// case) until FrModelFlushTextures.
//
// Every builder returns 0 (with a log line) when the named texture cannot be
// loaded; a model the engine cannot make is fatal.

#include <cstdint>

#include "Engine/frame/FrHandles.h"

constexpr uint32_t FR_MODEL_TAG = 0x656D7266;  // 'frme'
constexpr uint32_t FR_MODEL_LAYER = 6;
// The geosets' vertex format: position and one texture coordinate set (x, y, z, u, v).
constexpr uint32_t FR_MODEL_VERTEX_FORMAT = 257;

// Quad {x0, y0, x1, y1} with the texture rectangle uvMin..uvMax; the
// material stays the caller's.
HFrModel FrModelQuad(const float rect[4], const float uvMin[2], const float uvMax[2],
                     HFrMaterial material);
HFrModel FrModelTexture(const float rect[4], const char16_t* name, const uint32_t texSize[2],
                        const uint32_t texelOrigin[2], const uint32_t texelSize[2],
                        uint32_t stageOp, uint32_t stageArg);
HFrModel FrModelBorder(const float rect[4], const float border[4], const char16_t* name,
                       const uint32_t texSize[2], uint32_t stageOp, uint32_t stageArg);
HFrModel FrModelOutline(const float rect[4], const uint32_t* colour, uint32_t pattern);
// A new material on the cached texture of the name; 0 when it cannot be loaded.
HFrMaterial FrModelTextureMaterial(const char16_t* name, uint32_t stageOp, uint32_t stageArg);
// A one-level ARGB 8888 texture of one colour {B, G, R, A}.
HFrTexture FrModelSolidTexture(const uint32_t size[2], const uint8_t bgra[4], uint32_t flags);
void FrModelFlushTextures();
// Cached named textures (diagnostics and tests).
uint32_t FrModelTextureCount();
