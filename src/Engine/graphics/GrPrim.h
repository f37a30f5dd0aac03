#pragma once
// Primitive builders: ready-to-draw geosets and one-part models of a box, a
// capped cylinder, a disc and a rectangle (vertex format 0x105: position,
// normal, one texture-coordinate set), and solid-colour textures and
// materials made of one 4x4 block-compressed block.
//
//   const uint8_t red[4] = {0, 0, 255, 255};           // B, G, R, A
//   HGrMaterial m = GrMatCreateSolidColor(red, 0x3E0, 0);
//   HGrModel disc = GrBuildDiscModel(&centre, 16, 2.0f, 1, m);

#include <cstdint>

#include "Base/rtl/Handle.h"

struct Vector3;

constexpr uint32_t kGrPrimFvf = 0x105;

// 26 vertices, 48 indices; min must not exceed max on any axis.
HHandle GrBuildBoxGeoset(const Vector3* min, const Vector3* max);
// 4n + 6 vertices, 12n indices; centre x, y; z {bottom, top}; n at least 3.
HHandle GrBuildCylinderGeoset(const float* centre, const float z[2], float radius,
                              uint32_t segments);
HHandle GrBuildCylinderModel(const float* centre, const float z[2], float radius, uint32_t segments,
                             HHandle material);
// n + 1 vertices, 3n indices; uvMode 1 maps the disc into the unit square.
HHandle GrBuildDiscModel(const Vector3* centre, uint32_t segments, float radius, uint32_t uvMode,
                         HHandle material);
// rect {left, top, right, bottom}; uvLayout 1: unit coordinates, else -1..1.
HHandle GrBuildRectGeoset(const float rect[4], uint32_t uvLayout, float z);
HHandle GrBuildRectModel(const float rect[4], uint32_t uvLayout, float z, HHandle material);

// The 8 or 16 bytes of the solid block of a colour (B, G, R, A) and its
// format: alpha 0 the transparent DXT1 block, 255 an opaque DXT1 block,
// others DXT5.
uint32_t GrBuildSolidBlock(const uint8_t color[4], uint8_t block[16]);
// 4x4 textures of three levels that all show the colour.
HHandle GrTextureCreateSolidColor(const uint8_t color[4], uint32_t flags);
HHandle GrTextureCreateSolidColorDefault(const uint8_t color[4]);
HHandle GrTextureCubeCreateSolidColor(const uint8_t color[4], uint32_t flags);
// A one-layer material over a solid-colour texture: layer op 7 below alpha
// 255, else 0.
HHandle GrMatCreateSolidColor(const uint8_t color[4], uint32_t materialFlags,
                              uint32_t textureFlags);
HHandle GrMatCreateSolidColorPlain(const uint8_t color[4]);
