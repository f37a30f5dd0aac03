#pragma once
// The walked trail: a coarse grid over the map (cells of 1152 units) that
// remembers where the player's character has been, for the map windows. A
// visited cell holds 0x8000 | qy << 6 | qx, the visiting point within the
// cell in steps of 1/63; a mark closer than 1152 to a visited neighbour's
// point is not recorded.
//
//   AvTrailInit(&mapRect);            // sized and cleared for the map
//   AvTrailMark(&position);           // as the character walks
//   const uint16_t* g = AvTrailGetGrid(&columns, &rows);

#include <cstdint>

#include "Base/rtl/RtlMath.h"
#include "Engine/Map/MapChunk.h"

constexpr float AV_TRAIL_CELL = 1152.0f;
constexpr uint16_t AV_TRAIL_VISITED = 0x8000;

// Null: the current map's rectangle, or no grid without a map.
void AvTrailInit(const MapRect* rect = nullptr);
void AvTrailShutdown();
void AvTrailMark(const Vector2* position);
// The grid, row by row; null (0 x 0) without one.
const uint16_t* AvTrailGetGrid(uint32_t* columns, uint32_t* rows);
