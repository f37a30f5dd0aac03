#pragma once
// Footprints: small textured quads laid on the ground where a walking
// character's foot comes down, kept per map cell of 3072 units (at most 256
// cells, the oldest goes) in a ring of 512 vertices per cell, and drawn for
// the 3 x 3 cells around the camera.
//
//   AvFootprintInit();                                   // with the map
//   AvFootprintAdd(&point, &foot, &direction, scale, 2);
//   AvFootprintGatherModels(&drawList);                  // every frame
//   AvFootprintShutdown();

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/Map/MapChunk.h"
#include "Engine/Map/Path.h"
#include "Engine/graphics/GrModel.h"

constexpr float AV_FOOTPRINT_CELL = 3072.0f;
constexpr uint32_t AV_FOOTPRINT_CELL_VERTICES = 512;
constexpr uint32_t AV_FOOTPRINT_CELLS = 256;
constexpr float AV_FOOTPRINT_SPACING = 3.0f;

// Null: the current map's rectangle (no footprints without a map).
void AvFootprintInit(const MapRect* rect = nullptr);
void AvFootprintShutdown();
// Lays a footprint of a foot (kind 0-3: 0 and 2 one foot, 1 and 3 the
// other) at the point of the map; 1 when laid.
uint32_t AvFootprintAdd(const MapPoint* point, const Vector3* foot, const Vector2* direction,
                        float size, uint32_t kind);
void AvFootprintGatherModels(Array<HGrModel>* drawList);

// Inspection: cells, and one cell's footprints and vertices.
uint32_t AvFootprintGetCellCount();
uint32_t AvFootprintGetCellPrints(int32_t cx, int32_t cy);
uint32_t AvFootprintGetCellVertices(int32_t cx, int32_t cy);
// The vertex slots of the cell's footprints, oldest first (ring positions).
void AvFootprintGetCellSlots(int32_t cx, int32_t cy, Array<uint32_t>* firstSlots);
