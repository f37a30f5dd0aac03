#pragma once
// Debug displays and overlay models of a model instance. Debug displays
// replace its materials: mode 0 draws its own materials, mode
// 1 draws them over copies of its DXT textures whose mip levels 1, 2 and 3
// on are red, green and blue, mode 2 draws every part with the flat material
// in a colour that goes from white over green and yellow to red as the
// model's part count grows.
//
//   ModelSetDebugDisplay(h, 1);   // mip levels
//   ModelSetDebugDisplay(h, 2);   // flat, coloured by part count
//   ModelSetDebugDisplay(h, 0);   // its own materials again
//
// An overlay model is drawn with the instance: 1 collision hulls (coloured
// by hull kind), 2 collision shapes and the walls of the path records, 3
// both, 4 the path records as bands, 7 and 8 the first and second extent,
// 9 a column where the model has lights, 10 a box and a range ring per
// sound; 5 and 6 copy the main parts, each part with positions drawn as its
// normal lines (5) or coloured by the bone of its vertices (6).
//
//   ModelSetOverlay(h, 1);        // hulls
//   ModelSetOverlay(h, 0);        // none

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/model/MdlCollide.h"
#include "Engine/model/MdlInst.h"
#include "Engine/model/MdlTex.h"

using GrColor = uint32_t;

// 1 for modes 0, 1 and 2, 0 (nothing done) for any other mode.
uint32_t ModelSetDebugDisplay(HModel model, uint32_t mode);
uint32_t MdlTexSetDebugDisplay(ModelInstance* instance, uint32_t mode);

// The part-count colour (count capped at 15).
GrColor pMdlTexPartCountColor(uint32_t partCount);
// The flat set: every material a duplicate of the flat material.
void pMdlTexBuildFlatSet(const CMdlGeomData* geom, MdlTexSet* set);
// The mip-level set over the record's mip-level textures.
void pMdlTexBuildMipSet(const CMdlGeomData* geom, MdlTexSet* set);
// Recolours the DXT1, DXT3 or DXT5 image's levels from 1 on, as far as the
// image holds levels (present) and the halved size stays non-zero; the
// level count the texture takes (levels walked + 1).
uint32_t pMdlTexColorMipLevels(uint8_t* image, uint32_t format, const uint32_t size[2],
                               uint32_t present);
// Drops the mip-level textures and the overlay caches of a record (null:
// of every record).
void pMdlTexForgetMipTextures(const CMdlGeomData* geom);

// ---- Overlay models

// Kind 0 removes the overlay; kinds outside 1..10 remove it and build none.
void ModelSetOverlay(HModel model, uint32_t kind);
void MdlTexSetOverlayEffect(ModelInstance* instance, uint32_t kind);
// Builds grOverlay (which must be null) for the kind: 0 for a kind outside
// 1..10, else 1, with or without a model (a file without the data gives
// none).
uint32_t MdlTexBuildOverlay(ModelInstance* instance, uint32_t kind);
void pMdlTexForgetOverlayCaches(const CMdlGeomData* geom);

// A hull plane n . p + d = 0; the hull is where every n . p + d <= 0.
struct MdlHullPlane {
    Vector3 n;
    float d;
};
struct MdlPoint {
    double x, y, z;
};
// The hull kind's colour: opaque black for 0, else at alpha 96 green (bit
// 0), blue (bit 1), red 207 green 96 blue 96 (exactly 12), yellow (bit 2)
// or cyan (bit 3), the first that holds.
GrColor pMdlTexHullColor(uint32_t flags);
// Keeps the part of the polygon where plane's n . p + d <= 0.
void pMdlTexClipPolygon(Array<MdlPoint>* polygon, const MdlHullPlane& plane);
// Face i of the hull: a square of 100000 about the plane's point -d n
// clipped by every other plane; false for a plane whose normal is not unit
// length or whose values are not finite.
bool pMdlTexHullPolygon(uint32_t count, const MdlHullPlane* planes, uint32_t i,
                        Array<MdlPoint>* polygon);
// The faces fanned into triangles (vertex format 0x105), or null.
HGrGeoset pMdlTexHullGeoset(uint32_t count, const MdlHullPlane* planes);
// The path records' segments as vertical quads (four corners each): kind 0
// 100 below to 100 above into out[0], other kinds 25 below to the line into
// out[1].
void pMdlTexWallQuads(uint32_t n, const MdlCollideRecord* records, Array<Vector3> out[2]);
// The segments as flat bands 10 (kind 0, out[0]) or 5 (out[1]) to each
// side, records that stand alone as squares of +-20 (out[2]).
void pMdlTexPathQuads(uint32_t n, const MdlCollideRecord* records, Array<Vector3> out[3]);
// A part's normal lines: each vertex to a copy moved 4 along its normal
// (the down vector (0, 0, -1) without normals), and along its tangent and
// binormal when it has them, as triangles (a, b, b); null without positions.
HGrGeoset pMdlTexNormalGeoset(const ModelMesh& mesh);
// A part's vertices (position, palette index, colour), coloured by the low
// byte of the bone-palette word their index selects.
HGrGeoset pMdlTexInfluenceGeoset(const ModelMesh& mesh);
// 0xFF000000 >> ((8c - 8) mod 32) | 0xFF000000, white where that is black:
// 1 white, 2 red, 3 green, 4 blue, 5 white.
GrColor pMdlTexInfluenceColor(uint32_t c);
// The z range {-a, -b} of an extent prism.
void pMdlTexExtentZRange(const MdlBounds& extent, float z[2]);
